#pragma once
// How the reader of older Access files (a program of its own, see
// src/oldreader) hands a file's tables to the program over a pipe. Every
// frame starts with one tag byte; numbers are in the machine's own byte
// order (both ends run on one machine); a text or byte string is its length
// as a 32-bit unsigned number followed by its bytes.
//
//   Table   name                    a user table starts
//   Columns count, count names      its column names, in column order
//   Row     one value per column    a row, in the file's order
//   TableEnd                        the table is complete
//   Unread  message                 the table could not be read (instead of rows)
//   End                             the whole file was read
//
// A value is one tag and what follows it: Null; Bool (1 byte); Integer
// (64 bits); Single (32-bit float); Double (64-bit float); Date (64-bit
// float, days since 30 December 1899); Money (exact decimal text); Bytes;
// Text (UTF-8). Anything missing at the end, the End frame first of all,
// means the reader did not finish.
namespace oldframes {

enum Tag : unsigned char {
    Table = 'T',
    Columns = 'C',
    Row = 'R',
    TableEnd = 'E',
    Unread = 'U',
    End = 'Z',

    Null = 'n',
    Bool = 'b',
    Integer = 'i',
    Single = 'f',
    Double = 'd',
    Date = 't',
    Money = 'm',
    Bytes = 'x',
    Text = 's',
};

// How the reader ends when it meets a limit the program set it (any other
// failure ends it with another code or a signal): its processor time, or
// the memory it may take.
enum ReaderExit : int {
    ExitOutOfTime = 90,
    ExitOutOfMemory = 91,
};

} // namespace oldframes
