#pragma once

// Peak resident memory of this process so far, in KiB; -1 where the platform cannot tell.
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

inline long peakRssKiB()
{
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
#else
    return -1;
#endif
}
