#pragma once

#include "publish/destination.h"
#include "publish/publisher.h"
#include "publish/trust.h"

#include <atomic>

namespace veltor {
struct Variant;
}

namespace veltor::publish {

struct SessionOptions {
    QString password;
    bool dryRun = false;
    AcceptKey acceptNewKey;
    const std::atomic<bool> *cancel = nullptr;
    std::function<void(const PublishProgress &)> progress;
    int timeoutSeconds = 30;
    int attempts = 5;
    // Pictures sent at once: a server answers each small file's requests in turn, so four
    // connections keep it busy where one waits (the full catalogue over loopback SFTP in a
    // quarter of the time).
    int connections = 4;
    std::chrono::milliseconds firstPause{1000};
};

struct SessionResult {
    PublishPlan plan;     // what was (or, in a dry run, would be) done
    PublishResult result;
};

// One publish of a site's variant to a destination, the same for the window and the command
// line: reads the site's settings for the accepted key, collects the local files, plans and
// (unless a dry run) uploads; a newly accepted key is stored in the site's settings.
// Throws TransportError.
SessionResult publishSite(const QString &siteFolder, const Variant &variant, const Destination &destination,
                          const SessionOptions &options);

} // namespace veltor::publish
