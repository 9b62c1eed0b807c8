#pragma once
// Shared helpers for the QtTest suites (filled in by the core).
