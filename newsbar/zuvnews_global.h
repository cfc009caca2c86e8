/*
 * Makes ZUVNEWS_EXPORT export, import or vanish, depending on the build's defines.
 */
#pragma once
#include <QtGlobal>

#if defined(ZUVNEWS_LIBRARY)
#define ZUVNEWS_EXPORT Q_DECL_EXPORT
#elif defined(ZUVNEWS_STATIC)
#define ZUVNEWS_EXPORT
#else
#define ZUVNEWS_EXPORT Q_DECL_IMPORT
#endif
