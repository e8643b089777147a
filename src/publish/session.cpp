/*
 * Runs one publish from start to end. It loads the site's settings for the variant and builds a
 * libcurl transport that starts with the key accepted earlier for this server. It then hands the
 * session's options to a Publisher, collects the local files with the local manifest's hashes,
 * plans, and runs the plan unless this is a dry run. Extra picture connections copy the first
 * transport's options but take the key it holds by then. A key accepted during the session is
 * saved to the settings whether the publish succeeds or throws.
 */
#include "publish/session.h"

#include "publish/curltransport.h"
#include "publish/settings.h"
#include "variants/variant.h"

#include <algorithm>

namespace veltor::publish {

SessionResult publishSite(const QString &siteFolder, const Variant &variant, const Destination &destination,
                          const SessionOptions &options)
{
    PublishSettings settings = PublishSettings::load(siteFolder, variant);
    // Accepted keys are looked up per protocol, host and port, so every folder on one server
    // shares one key.
    const QString identity = keyIdentity(destination);
    CurlOptions curl;
    curl.password = options.password;
    // QMap::value gives an empty string when no key has been accepted for this server yet.
    curl.acceptedKey = settings.acceptedKeys.value(identity);
    curl.acceptNewKey = options.acceptNewKey;
    curl.timeoutSeconds = options.timeoutSeconds;
    curl.cancel = options.cancel;
    CurlTransport transport(destination, curl);

    PublisherOptions po;
    po.destination = destination.url();
    po.remoteManifest = remoteManifestName(variantName(variant));
    po.localManifestFile = localManifestFile(siteFolder, variant);
    po.attempts = options.attempts;
    po.firstPause = options.firstPause;
    po.cancel = options.cancel;
    po.progress = options.progress;
    po.connections = options.connections;
    // Captures `curl`, `transport` and `destination` by reference; they outlive every call because
    // the publisher is used only inside this function.
    po.openConnection = [&] {
        CurlOptions more = curl;
        more.acceptedKey = transport.acceptedKey(); // known by now: the plan has talked to the server
        return std::unique_ptr<Transport>(std::make_unique<CurlTransport>(destination, more));
    };
    Publisher publisher(transport, po);

    SessionResult out;
    // The hashes the local manifest recorded are reused for files whose size and time match, so
    // unchanged files are not read again.
    const auto local = collectSiteFiles(siteFolder, variant, publisher.localManifest());
    // Pictures without their page would publish nothing a visitor can see.
    if (std::none_of(local.begin(), local.end(), [](const auto &file) { return file.second.page; }))
        throw TransportError(Failure::Local,
                             QStringLiteral("В папката на сайта няма създадена страница със снимки от „%1“. "
                                            "Натиснете „СЪЗДАВА HTML“ и публикувайте отново.")
                                 .arg(variant.pictureFolder));
    // Whatever happens next, a key the user accepted is not asked about again.
    auto rememberKey = [&] {
        // Writes the settings file only when the transport holds a key that differs from the
        // stored one, so a publish to a known server leaves the file alone.
        if (!transport.acceptedKey().isEmpty() && transport.acceptedKey() != settings.acceptedKeys.value(identity)) {
            settings.acceptedKeys.insert(identity, transport.acceptedKey());
            settings.save(siteFolder, variant);
        }
    };
    try {
        out.plan = publisher.plan(local);
        rememberKey();
        // In a dry run `out.result` keeps its zero counts and only the plan is returned.
        if (!options.dryRun)
            out.result = publisher.run(out.plan);
    } catch (...) {
        // The key is remembered before the error is rethrown unchanged, so a failed upload after
        // the user accepted a key does not ask again next time.
        rememberKey();
        throw;
    }
    return out;
}

} // namespace veltor::publish
