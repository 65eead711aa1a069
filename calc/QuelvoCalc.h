/* Boundary of the design library Quelvo_EURO: the caller's memory stream and the export.
   Shared by the program, the design library and the anchor-force library; plain C. */
#ifndef QUELVO_CALC_H
#define QUELVO_CALC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The caller's memory stream, passed to calc by the address of its reference. */
typedef struct TStreamRef {
    void* stream; /* the caller's stream object */
    int64_t (*GetSize)(void* stream);
    int64_t (*ReadAt)(void* stream, int64_t position, void* buffer, int64_t count); /* bytes read */
    void (*Clear)(void* stream);
    int64_t (*Write)(void* stream, const void* buffer, int64_t count); /* appends; bytes written */
} TStreamRef;

/* 0: the stream was cleared and holds the calculated tree.
   CalcInputInvalid (60004, the text identifier of "Input invalid"): the tree was read, but a case
   holds data the library refuses to calculate with (a value outside the range the checks work
   in, a missing project object, a result object that cannot take the results); the stream is
   left exactly as it came.
   -1: the call failed (the stream could not be read or written, or the library itself failed);
   the stream is left exactly as it came.
   One library serves one call at a time: the store switches it sets are the library's own
   globals, so a caller never runs two calls of the same loaded library at once. ReadAt and
   Write may move fewer bytes than asked (0 only at the end or on failure); the libraries read
   and write in loops until done. */
__attribute__((visibility("default"))) int32_t calc(TStreamRef** stream);

typedef int32_t (*TCalcFunction)(TStreamRef** stream);

/* Optional: why the library's last calc call on this thread did not answer 0 (UTF-8, the
   library's own words, never null), kept until its next call; empty after 0. A caller that
   finds no calc_cause in a library knows the code alone. The words and their terminating 0 lie
   within CalcCauseSize bytes: a caller reads no further, whatever the library holds there. */
__attribute__((visibility("default"))) const char* calc_cause(void);

enum { CalcCauseSize = 1024 };

typedef const char* (*TCalcCauseFunction)(void);

enum { CalcInputInvalid = 60004 };

/* Format version of the exchange stream: the program and both libraries write their trees in it. */
enum { CalcExchangeVersion = 15 };

#ifdef __cplusplus
}
#endif

#endif
