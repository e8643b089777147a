#pragma once

class QTextStream;

namespace veltor {
struct Command;
}

namespace veltor::publish {

// veltor --publish: uploads what changed and prints one summary line (a dry run lists what
// would go up and what would be removed). Returns 0 done, 1 failed.
int runPublishCommand(const Command &command, QTextStream &out, QTextStream &err);

} // namespace veltor::publish
