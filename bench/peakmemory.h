#pragma once

// Resident memory of this process, in KiB; -1 where the platform cannot tell.
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#ifdef Q_OS_LINUX
#include <cstdio>
#include <unistd.h>
#endif

// The peak so far.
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

// Now.
inline long currentRssKiB()
{
#ifdef Q_OS_LINUX
    long pages = -1, resident = -1;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = -1;
        std::fclose(f);
    }
    return resident < 0 ? -1 : resident * (sysconf(_SC_PAGESIZE) / 1024);
#else
    return -1;
#endif
}
