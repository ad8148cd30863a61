/* Tglanguage.so, the suite's translator library ("Tglanguage.dll" to the system): conversion of
 * UTF-8 texts between Simplified ("GB") and Traditional ("Big5") Chinese characters, Taiwan
 * standard, with the suite's glossary applied first. docs/translator.md describes the calls.
 *
 * Every text is UTF-8 given by pointer and length in bytes; nothing relies on a closing NUL.
 * A call that hands out a text writes it into the caller's buffer and answers the length the
 * whole text needs: the text is written only when `capacity` is at least that length (`out` may
 * be null when `capacity` is 0); a caller with too small a buffer calls again with a larger one.
 * No memory passes between the library and its caller. Negative answers are the errors below.
 */
#ifndef TGLANGUAGE_H
#define TGLANGUAGE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TGL_API __attribute__((visibility("default")))

enum {
    TGL_INVALID_ARGUMENT = -1, /* negative length or capacity, or a null pointer with a length */
    TGL_NO_CONVERTER = -2,     /* the character converter's configuration could not be loaded */
    TGL_NOT_FOUND = -3,        /* the glossary does not hold the term */
    TGL_NO_GLOSSARY = -4,      /* no glossary file is configured */
    TGL_GLOSSARY_IO = -5,      /* the glossary file could not be read or written */
    TGL_FAILED = -6            /* anything else (out of memory) */
};

/* Simplified to Traditional: the glossary's terms, then OpenCC s2tw on the rest. */
TGL_API int64_t GBtoBIG5(const char* text, int64_t length, char* out, int64_t capacity);
/* Traditional to Simplified: the glossary's terms backwards, then OpenCC tw2s on the rest. */
TGL_API int64_t BIG5toGB(const char* text, int64_t length, char* out, int64_t capacity);

/* The glossary's Traditional term for a whole Simplified term, or TGL_NOT_FOUND. */
TGL_API int64_t GetBIG5Data(const char* term, int64_t length, char* out, int64_t capacity);
/* The glossary's Simplified term for a whole Traditional term, or TGL_NOT_FOUND. */
TGL_API int64_t GetGBData(const char* term, int64_t length, char* out, int64_t capacity);

/* Puts the pair into the glossary file, replacing the pairs that share either term, and saves
 * the file. Answers 0, or TGL_INVALID_ARGUMENT (not a pair), TGL_NO_GLOSSARY, TGL_GLOSSARY_IO. */
TGL_API int64_t SaveOrder(const char* simplified, int64_t simplifiedLength, const char* traditional,
                          int64_t traditionalLength);

#ifdef __cplusplus
}
#endif

#endif
