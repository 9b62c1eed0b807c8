// Reads every user table of an older Access file through libmdb and writes
// them to standard output as oldframes.h describes. It runs as a child of
// the program, under the time and memory limits the program sets, because a
// damaged file can keep libmdb looping or growing for ever: here that ends
// the child, never the program. libmdb's warnings go to standard error,
// which the program does not keep.
//   vellumo-oldreader <file>
#include "storage/oldframes.h"

// libmdb's header uses glib types without including glib itself.
#include <glib.h>
#include <mdbtools.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// The limits the program set end the reader with a code that names them,
// so the program can tell a file too large for them from a damaged one:
// the processor time by its warning signal, the memory by an allocation
// that failed (glib's, which otherwise aborts, or C++'s).
bool allocationFailed(GLogLevelFlags level, const char *message)
{
    return (level & G_LOG_LEVEL_ERROR) && message && std::strstr(message, "failed to allocate");
}

void endAtLimits()
{
    std::signal(SIGXCPU, [](int) { std::_Exit(oldframes::ExitOutOfTime); });
    std::set_new_handler([] { std::_Exit(oldframes::ExitOutOfMemory); });
    // glib's own allocations report their failure to its domain's handler.
    g_log_set_handler("GLib", GLogLevelFlags(G_LOG_LEVEL_ERROR | G_LOG_FLAG_FATAL),
                      [](const gchar *domain, GLogLevelFlags level, const gchar *message, gpointer) {
                          if (allocationFailed(level, message))
                              std::_Exit(oldframes::ExitOutOfMemory);
                          g_log_default_handler(domain, level, message, nullptr);
                          std::abort();
                      },
                      nullptr);
    // glib's logging takes memory of its own the first time (its per-thread
    // depth): taken now, a failed allocation can still be told.
    g_log("vellumo-oldreader", G_LOG_LEVEL_DEBUG, "%s", "limits watched");
}

void put(const void *data, size_t size)
{
    if (size > 0 && std::fwrite(data, 1, size, stdout) != size)
        std::_Exit(4); // the program stopped listening
}

void tag(oldframes::Tag t)
{
    const unsigned char byte = t;
    put(&byte, 1);
}

template <class T>
void number(T value)
{
    put(&value, sizeof value);
}

void bytes(const char *data, size_t size)
{
    number(static_cast<std::uint32_t>(size));
    put(data, size);
}

void text(const char *s)
{
    bytes(s, std::strlen(s));
}

// One value as stored: numbers and dates from their bytes in the row's page
// (never through text that a locale shaped), text as libmdb gives it.
void value(MdbHandle *mdb, const MdbColumn *col, const char *bound, int length)
{
    using namespace oldframes;
    if (col->col_type == MDB_BOOL) {
        tag(Bool);
        number(static_cast<unsigned char>(bound[0] == '1'));
        return;
    }
    if (col->cur_value_len == 0) {
        tag(Null);
        return;
    }
    const int at = col->cur_value_start;
    unsigned char *page = mdb->pg_buf;
    switch (col->col_type) {
    case MDB_BYTE:
        tag(Integer);
        number(static_cast<std::int64_t>(mdb_get_byte(page, at)));
        return;
    case MDB_INT:
        tag(Integer);
        number(static_cast<std::int64_t>(static_cast<std::int16_t>(mdb_get_int16(page, at))));
        return;
    case MDB_LONGINT:
        tag(Integer);
        number(static_cast<std::int64_t>(static_cast<std::int32_t>(mdb_get_int32(page, at))));
        return;
    case MDB_FLOAT:
        tag(Single);
        number(mdb_get_single(page, at));
        return;
    case MDB_DOUBLE:
        tag(Double);
        number(mdb_get_double(page, at));
        return;
    case MDB_DATETIME:
        tag(Date);
        number(mdb_get_double(page, at));
        return;
    case MDB_MONEY: {
        char *s = mdb_money_to_string(mdb, at);
        tag(Money);
        text(s);
        g_free(s);
        return;
    }
    case MDB_OLE:
    case MDB_BINARY:
        tag(Bytes);
        bytes(bound, length > 0 ? static_cast<size_t>(length) : 0);
        return;
    default:
        tag(Text);
        bytes(bound, length > 0 ? static_cast<size_t>(length) : 0);
        return;
    }
}

void table(MdbHandle *mdb, const char *name)
{
    using namespace oldframes;
    tag(Table);
    text(name);
    std::string copy(name);
    MdbTableDef *def = mdb_read_table_by_name(mdb, copy.data(), MDB_TABLE);
    if (!def || !mdb_read_columns(def)) {
        if (def)
            mdb_free_tabledef(def);
        tag(Unread);
        text("The table's description cannot be read.");
        return;
    }
    const guint count = def->num_cols;
    tag(Columns);
    number(static_cast<std::uint32_t>(count));
    for (guint i = 0; i < count; ++i)
        text(static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i))->name);
    const size_t size = mdb->bind_size;
    std::vector<std::vector<char>> buffers(count, std::vector<char>(size + 1, '\0'));
    std::vector<int> lengths(count, 0);
    // libmdb numbers the columns from 1 as ints; a Jet table has at most 255.
    for (guint i = 0; i < count; ++i)
        mdb_bind_column(def, static_cast<int>(i) + 1, buffers[i].data(), &lengths[i]);
    mdb_rewind_table(def);
    while (mdb_fetch_row(def)) {
        tag(Row);
        for (guint i = 0; i < count; ++i)
            value(mdb, static_cast<MdbColumn *>(g_ptr_array_index(def->columns, i)), buffers[i].data(), lengths[i]);
    }
    mdb_free_tabledef(def);
    tag(TableEnd);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: vellumo-oldreader <file>\n", stderr);
        return 2;
    }
    endAtLimits();
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    MdbHandle *mdb = mdb_open(argv[1], MDB_NOFLAGS);
    if (!mdb)
        return 3;
    mdb_set_boolean_fmt_numbers(mdb);
    GPtrArray *catalog = mdb_read_catalog(mdb, MDB_TABLE);
    if (!catalog) {
        mdb_close(mdb);
        return 3;
    }
    // The names are taken first, so the list is complete before any table is read.
    std::vector<std::string> names;
    for (guint i = 0; i < catalog->len; ++i) {
        auto *entry = static_cast<MdbCatalogEntry *>(g_ptr_array_index(catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            names.emplace_back(entry->object_name);
    }
    for (const std::string &name : names)
        table(mdb, name.c_str());
    tag(oldframes::End);
    std::fflush(stdout);
    mdb_close(mdb);
    return 0;
}
