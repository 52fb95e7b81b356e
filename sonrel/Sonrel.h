#pragma once

// The sound library's C interface. Every entry takes its arguments by value, file names as
// null-terminated native paths, and answers a 32-bit integer: the three queries answer their
// value, the other entries 1 when they did their work and 0 when they could not.

#include <stdint.h>

#if defined(SONREL_BUILDING)
#define SONREL_API __attribute__((visibility("default")))
#else
#define SONREL_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

SONREL_API int32_t SonrelGetVersion(void);
SONREL_API int32_t SonrelCreate(void);
// For a caller that keeps its own clock (a headless run): as SonrelCreate, but no device is
// opened and audio time passes only by SonrelAdvance. A later SonrelCreate keeps this engine.
SONREL_API int32_t SonrelCreateOnCallerClock(void);
// Lets this many milliseconds of audio pass on the caller's clock; 0 with a device, whose own
// clock keeps time.
SONREL_API int32_t SonrelAdvance(int32_t milliseconds);
SONREL_API int32_t SonrelRelease(void);
SONREL_API int32_t SonrelInitMidi(void);
SONREL_API int32_t SonrelTermMidi(void);
SONREL_API int32_t SonrelInitWave(void);
SONREL_API int32_t SonrelTermWave(void);

SONREL_API int32_t SonrelPlayMusic(const char* path);
SONREL_API int32_t SonrelStopMusic(void);
SONREL_API int32_t SonrelFadeInMusic(int32_t milliseconds);
SONREL_API int32_t SonrelFadeOutMusic(int32_t milliseconds);
SONREL_API int32_t SonrelSetMusicVolume(int32_t percent);
SONREL_API int32_t SonrelSetMusicSpeed(int32_t percent);
SONREL_API int32_t SonrelSetMusicPanpot(int32_t balance);
SONREL_API int32_t SonrelGetMusicPlaying(void);
SONREL_API int32_t SonrelGetMusicLooping(void);
SONREL_API int32_t SonrelGetMidiTick(void);

SONREL_API int32_t SonrelPlaySound(const char* path);
SONREL_API int32_t SonrelPlaySoundEx(const char* path, int32_t volume, int32_t tempo,
                                     int32_t balance);
SONREL_API int32_t SonrelStopSound(void);
SONREL_API int32_t SonrelReserveSound(const char* path);
SONREL_API int32_t SonrelCancelSound(const char* path);
SONREL_API int32_t SonrelCacheSound(const char* path);

SONREL_API int32_t SonrelCheckValidMidi(const char* path);
SONREL_API int32_t SonrelCheckValidWave(const char* path);

#ifdef __cplusplus
}
#endif
