/*
 * Exports marked symbols when building the library, imports them otherwise.
 */
#pragma once
#include <QtGlobal>

#if defined(FERROLINK_LIBRARY)
#define FERROLINK_EXPORT Q_DECL_EXPORT
#else
#define FERROLINK_EXPORT Q_DECL_IMPORT
#endif
