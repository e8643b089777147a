#pragma once

#include <QString>

namespace veltor::publish {

struct Destination;

// The destination's password from the desktop's keyring. `available` is false when there is
// no keyring to ask (then the caller asks the user each time); an empty result with
// `available` true means none is stored yet.
QString storedPassword(const Destination &destination, bool *available);

// Keeps the password in the keyring; false when there is no keyring or it refused.
bool storePassword(const Destination &destination, const QString &password);
void forgetPassword(const Destination &destination);

} // namespace veltor::publish
