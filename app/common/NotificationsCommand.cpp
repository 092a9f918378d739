/*
 * Prints the notifications waiting in the data folder's notifications.json, one per line, and
 * changes nothing. A missing file and an empty list both count as success with exit code 0; only
 * extra words on the command line give 2.
 */
#include <iomanip>
#include <sstream>

#include "app/common/AuthorCommand.h"
#include "platform/core/WallClock.h"
#include "platform/io/DataFolder.h"
#include "platform/io/Files.h"
#include "platform/services/NotificationPlatform.h"

namespace author {
namespace {
// Inner quotes and backslashes are escaped, so a title holding a quote still shows where it ends.
std::string Quoted(const std::string& text) {
    std::ostringstream out;
    out << std::quoted(text);
    return out.str();
}
}  // namespace

int Notifications(const CommandLine& line, std::ostream& out, std::ostream& err) {
    if (line.words.size() != 1) {
        err << kUsage;
        return 2;
    }
    const std::filesystem::path file = DataFolder::Resolve(line.dataDir) / "notifications.json";
    if (!Files::Exists(file)) {
        out << "no pending notifications (" << file.string() << " does not exist)\n";
        return 0;
    }
    const NotificationPlatform::Record record = NotificationPlatform::ReadFile(file);
    if (record.pending.empty()) out << "no pending notifications in " << file.string() << "\n";
    for (const PendingNotification& pending : record.pending) {
        const GameNotification& n = pending.notification;
        // An absent icon prints as "-", which keeps two icon columns on each line; badge and
        // reschedule appear only when set.
        out << WallClock::Format(n.deliveryTime) << "  " << n.group << "  " << Quoted(n.title) << "  "
            << Quoted(n.body) << "  icons " << n.smallIcon.value_or("-") << " " << n.largeIcon.value_or("-");
        if (n.badgeNumber) out << "  badge " << *n.badgeNumber;
        if (pending.reschedule) out << "  reschedule";
        out << "\n";
    }
    return 0;
}
}  // namespace author
