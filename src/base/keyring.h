#pragma once
// The remembered login password is kept in the desktop keyring only, never in
// a settings file. Where no keyring answers (no session bus, no secret
// service, a locked or refused keyring) nothing is remembered.
#include <QString>

#include <functional>
#include <optional>

struct PasswordStore {
    std::function<std::optional<QString>()> read;         // nullopt: nothing stored or no keyring
    std::function<bool(const QString &password)> write;   // false: not stored
    std::function<void()> remove;
};

std::optional<QString> ReadRememberedPassword();
bool WriteRememberedPassword(const QString &password);
void ForgetRememberedPassword();

// Tests put their own store in place of the desktop keyring; an empty store
// (all three functions empty) stands for a machine without one.
void SetPasswordStore(const PasswordStore &store);
void ResetPasswordStore();

// Longest wait for the keyring's answer, so a keyring that never answers
// cannot hold up the login window.
inline constexpr int KeyringTimeoutMs = 3000;
