/*
 * Whereabouts: where a telephone number belongs.
 *
 * One function, GetWhereabouts, takes a NUL-terminated UTF-16 number and
 * writes a NUL-terminated UTF-16 answer: the province and city of a mobile
 * number's block, the province and cities of a landline area code, or the
 * countries of an international calling code. Parts of an answer are joined
 * by the fullwidth comma U+FF0C.
 *
 * Buffer contract: the caller's answer buffer holds at least
 * WHEREABOUTS_ANSWER_UNITS (1024) UTF-16 units. The function writes at most
 * WHEREABOUTS_MAX_WRITTEN_UNITS (520) units into it: the answer (at most 519
 * units) and its NUL. Units after the NUL are never written. The number is
 * only read.
 *
 * Results:
 *   WHEREABOUTS_ANSWERED        (0) the answer is in the buffer;
 *   WHEREABOUTS_MISSING_POINTER (1) number or answer is null; nothing written;
 *   WHEREABOUTS_NO_ANSWER       (2) no answer; the buffer holds the empty text.
 *
 * Any number of threads may call GetWhereabouts at once.
 *
 * The rooms of the tree, each using only those to its left; this header is
 * libwhereabouts, the last of the first row:
 *   platform (reading half) <- query + dataset <- libwhereabouts
 *     (one core: dataset loads the records query reads; query's
 *     entry takes the answering query object from dataset)
 *   details: over the core (libwhereabouts_details)
 *   platform (writing half) <- datakit (and the record layouts) <- tools
 *   tools: over details, datakit and the core
 */
#ifndef WHEREABOUTS_H
#define WHEREABOUTS_H

#if defined(_WIN32)
/* On Windows a UTF-16 unit is wchar_t, as the Win32 API has it. */
#  include <stddef.h>
typedef wchar_t WhereaboutsUnit;
#  if defined(_M_IX86) || defined(__i386__)
#    define WHEREABOUTS_CALL __stdcall
#  else
#    define WHEREABOUTS_CALL
#  endif
#  if defined(WHEREABOUTS_BUILDING_LIBRARY)
/* The library's module definition (Whereabouts.def) exports it, so that
 * another DLL that carries the same code exports nothing of it. */
#    define WHEREABOUTS_API
#  else
#    define WHEREABOUTS_API __declspec(dllimport)
#  endif
#else
/* Elsewhere wchar_t is 32 bits wide, so the unit is char16_t. */
#  if !defined(__cplusplus)
#    include <uchar.h>
#  endif
typedef char16_t WhereaboutsUnit;
#  define WHEREABOUTS_CALL
#  define WHEREABOUTS_API __attribute__((visibility("default")))
#endif

#define WHEREABOUTS_ANSWERED 0
#define WHEREABOUTS_MISSING_POINTER 1
#define WHEREABOUTS_NO_ANSWER 2

#define WHEREABOUTS_ANSWER_UNITS 1024
#define WHEREABOUTS_MAX_WRITTEN_UNITS 520

#ifdef __cplusplus
extern "C" {
#endif

WHEREABOUTS_API int WHEREABOUTS_CALL GetWhereabouts(const WhereaboutsUnit* number,
                                                    WhereaboutsUnit* answer);

#ifdef __cplusplus
}
#endif

#if defined(__cplusplus) && defined(_WIN32)
/* C++ hosts may pass char16_t text (u"..."), as on other platforms: on
 * Windows it has the size and encoding of wchar_t. */
inline int GetWhereabouts(const char16_t* number, char16_t* answer) {
    static_assert(sizeof(char16_t) == sizeof(wchar_t), "UTF-16 units");
    return GetWhereabouts(reinterpret_cast<const wchar_t*>(number),
                          reinterpret_cast<wchar_t*>(answer));
}
#endif

#endif /* WHEREABOUTS_H */
