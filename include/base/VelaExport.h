#pragma once
// Export macros of the contract headers. A library's own export header includes this
// one, or defines its macro with the same tokens as here.

#define VELA_EXPORT __attribute__((visibility("default")))

// Always exported.
#ifndef VELA_ROOT_API
#define VELA_ROOT_API __attribute__((visibility("default")))
#endif
#ifndef VELA_FORMS_API
#define VELA_FORMS_API __attribute__((visibility("default")))
#endif
#ifndef VELA_WORLD_API
#define VELA_WORLD_API __attribute__((visibility("default")))
#endif
#ifndef VELA_FETCH_API
#define VELA_FETCH_API __attribute__((visibility("default")))
#endif
#ifndef WIRETALK_API
#define WIRETALK_API __attribute__((visibility("default")))
#endif
#ifndef ROOMLINK_API
#define ROOMLINK_API __attribute__((visibility("default")))
#endif

// The score model's entry points are C functions.
#ifndef TUNEJUDGE_API
#define TUNEJUDGE_API extern "C" __attribute__((visibility("default")))
#endif
#ifndef TUNEJUDGE_CLASS
#define TUNEJUDGE_CLASS __attribute__((visibility("default")))
#endif

// Exported only while the library itself is built.
#ifndef VELA_MEDIA_API
#if defined(VELA_MEDIA_BUILD)
#define VELA_MEDIA_API __attribute__((visibility("default")))
#else
#define VELA_MEDIA_API
#endif
#endif

#ifndef VOXMIXER_API
#if defined(VOXMIXER_BUILD)
#define VOXMIXER_API __attribute__((visibility("default")))
#else
#define VOXMIXER_API
#endif
#endif

#ifndef TUNEPLAYER_API
#if defined(TUNEPLAYER_BUILD)
#define TUNEPLAYER_API __attribute__((visibility("default")))
#else
#define TUNEPLAYER_API
#endif
#endif

#ifndef DATREADER_API
#if defined(DATREADER_BUILD)
#define DATREADER_API __attribute__((visibility("default")))
#else
#define DATREADER_API
#endif
#endif

#ifndef METERPANE_API
#if defined(METERPANE_BUILD)
#define METERPANE_API __attribute__((visibility("default")))
#else
#define METERPANE_API
#endif
#endif
