/*
 * Keeps notification channels and pending notifications in memory and mirrors them to a JSON file.
 * The file store loads once, in its constructor, through ReadFile; later calls change only the
 * members and set a dirty flag, and Flush turns both lists into JSON and writes them. The ToJson
 * functions and ReadFile are two halves of one format, so a key changed in one must be changed in
 * the other. A separate installed slot holds the platform that Current hands out.
 */
#include "platform/services/NotificationPlatform.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/core/InstalledService.h"
#include "platform/core/Log.h"
#include "platform/core/WallClock.h"
#include "platform/io/Files.h"

namespace {
using nlohmann::json;

json ToJson(const NotificationChannel& channel) {
    return {{"id", channel.id},
            {"name", channel.name},
            {"description", channel.description},
            {"showsBadge", channel.showsBadge},
            {"vibrates", channel.vibrates},
            {"lights", channel.lights},
            {"highPriority", channel.highPriority},
            {"headsUp", channel.headsUp},
            {"publicOnLockScreen", channel.publicOnLockScreen},
            {"vibrationPattern", channel.vibrationPattern}};
}

// Tests whether a value is present, not what it is: a badge number of 0 is written as 0, an absent
// one as null, which GetOptional reads back as absent.
json Optional(const auto& value) {
    return value ? json(*value) : json();
}

json ToJson(const PendingNotification& pending) {
    const GameNotification& n = pending.notification;
    return {{"deliveryTime", WallClock::Format(n.deliveryTime)},
            {"channel", n.group},
            {"title", n.title},
            {"body", n.body},
            {"smallIcon", Optional(n.smallIcon)},
            {"largeIcon", Optional(n.largeIcon)},
            {"badgeNumber", Optional(n.badgeNumber)},
            {"reschedule", pending.reschedule}};
}

// Reads one member of a record, naming the file and the member when it is missing or wrong.
class Reader {
public:
    // Holds the path by reference, so the path must outlive the Reader. The prefix is joined to
    // the key as it stands: "pending[2]." and "title" give "pending[2].title is missing" after the
    // file name.
    Reader(const std::filesystem::path& file, std::string where) : file_(file), where_(std::move(where)) {}

    template <class T>
    T Get(const json& object, const std::string& key) const {
        if (!object.contains(key)) Fail(key, "is missing");
        try {
            return object.at(key).get<T>();
        } catch (const json::exception&) {
            Fail(key, "has the wrong type");
        }
    }
    template <class T>
    std::optional<T> GetOptional(const json& object, const std::string& key) const {
        // Null has to be caught before Get, which would report it as the wrong type and so refuse
        // the whole file.
        if (!object.contains(key) || object.at(key).is_null()) return std::nullopt;
        return Get<T>(object, key);
    }
    [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
        throw std::runtime_error(file_.string() + ": " + where_ + key + " " + what);
    }

private:
    const std::filesystem::path& file_;
    std::string where_;
};

// The destructor does not write, so call Flush before letting a store go.
class FileNotificationStore : public NotificationPlatform {
public:
    explicit FileNotificationStore(std::filesystem::path file) : file_(std::move(file)) {
        try {
            if (!Files::Exists(file_)) return;
            // Reads into a local record first, so a file that fails halfway leaves both members
            // empty. dirty_ stays false, since memory and file agree.
            Record record = ReadFile(file_);
            channels_ = std::move(record.channels);
            pending_.assign(record.pending.begin(), record.pending.end());
        } catch (const std::exception& e) {
            Log::Error(std::string(e.what()));
            try {
                const std::filesystem::path aside = Files::RenameAside(file_);
                Log::Error(file_.string() + ": moved aside to " + aside.string() +
                           "; the pending notifications start empty");
            } catch (const std::exception& moveError) {
                Log::Error(moveError.what());
            }
        }
    }

    void Initialize(const std::vector<NotificationChannel>& channels) override {
        channels_ = channels;
        dirty_ = true;
    }
    // The caller may go on filling in the returned record, for example reschedule, which starts
    // false. Such edits do not set dirty_, so they reach the file with this call's change only if
    // made before the next Flush.
    PendingNotification& Schedule(const GameNotification& notification) override {
        dirty_ = true;
        return pending_.emplace_back(PendingNotification{notification, false});
    }
    void CancelAllScheduled() override {
        pending_.clear();
        dirty_ = true;
    }
    const std::deque<PendingNotification>& pending() const override { return pending_; }
    const std::vector<NotificationChannel>& channels() const override { return channels_; }

    void Flush() override {
        if (!dirty_) return;
        // Without these two arrays an empty store would dump as null, which ReadFile refuses as
        // not an object.
        json record = {{"channels", json::array()}, {"pending", json::array()}};
        for (const NotificationChannel& channel : channels_) record["channels"].push_back(ToJson(channel));
        for (const PendingNotification& pending : pending_) record["pending"].push_back(ToJson(pending));
        try {
            // dump stays inside the try because it throws on text that is not valid UTF-8.
            Files::WriteAtomically(file_, record.dump(2) + "\n");
            dirty_ = false;
            failed_ = false;
        } catch (const std::exception& e) {
            // Tried again at the next change; reported once until a write succeeds.
            if (!failed_)
                Log::Error(std::string(e.what()) + "; the pending notifications are kept in memory");
            failed_ = true;
            dirty_ = false;
        }
    }

private:
    std::filesystem::path file_;
    std::vector<NotificationChannel> channels_;
    // A deque, because adding at its end leaves references to earlier records valid, as Schedule
    // promises; a vector would move them when it grows.
    std::deque<PendingNotification> pending_;
    bool dirty_ = false;
    bool failed_ = false;
};

}  // namespace

NotificationPlatform* NotificationPlatform::Current() {
    return InstalledService<NotificationPlatform>().get();
}

void NotificationPlatform::SetCurrent(std::unique_ptr<NotificationPlatform> platform) {
    InstalledService<NotificationPlatform>() = std::move(platform);
}

std::unique_ptr<NotificationPlatform> NotificationPlatform::CreateFileStore(
    const std::filesystem::path& file) {
    return std::make_unique<FileNotificationStore>(file);
}

// All or nothing: the first bad member throws, and the entries read before it are dropped with the
// local record.
NotificationPlatform::Record NotificationPlatform::ReadFile(const std::filesystem::path& file) {
    const std::optional<std::string> text = Files::ReadAll(file);
    if (!text) throw std::runtime_error(file.string() + ": no such file");
    json data;
    try {
        data = json::parse(*text);
    } catch (const json::exception& e) {
        throw std::runtime_error(file.string() + ": not JSON (" + e.what() + ")");
    }
    const Reader top(file, "");
    if (!data.is_object()) top.Fail("the file", "is not a JSON object");
    Record record;
    // A missing key counts as an empty list, while a value of another type, null included, is an
    // error. The result is a copy, because items may refer to a temporary that ends with the call.
    const auto list = [&](const std::string& key) {
        const json& items = data.contains(key) ? data.at(key) : json::array();
        if (!items.is_array()) top.Fail(key, "is not a list");
        return items;
    };
    const json channels = list("channels");
    for (size_t i = 0; i < channels.size(); ++i) {
        const Reader read(file, "channels[" + std::to_string(i) + "].");
        const json& c = channels[i];
        if (!c.is_object()) read.Fail("", "is not an object");
        NotificationChannel channel;
        // Each channel member is required; the defaults in NotificationChannel do not fill in for
        // a missing one.
        channel.id = read.Get<std::string>(c, "id");
        channel.name = read.Get<std::string>(c, "name");
        channel.description = read.Get<std::string>(c, "description");
        channel.showsBadge = read.Get<bool>(c, "showsBadge");
        channel.vibrates = read.Get<bool>(c, "vibrates");
        channel.lights = read.Get<bool>(c, "lights");
        channel.highPriority = read.Get<bool>(c, "highPriority");
        channel.headsUp = read.Get<bool>(c, "headsUp");
        channel.publicOnLockScreen = read.Get<bool>(c, "publicOnLockScreen");
        channel.vibrationPattern = read.Get<std::vector<int>>(c, "vibrationPattern");
        record.channels.push_back(std::move(channel));
    }
    const json pending = list("pending");
    for (size_t i = 0; i < pending.size(); ++i) {
        const Reader read(file, "pending[" + std::to_string(i) + "].");
        const json& p = pending[i];
        if (!p.is_object()) read.Fail("", "is not an object");
        PendingNotification entry;
        GameNotification& n = entry.notification;
        const std::string when = read.Get<std::string>(p, "deliveryTime");
        const auto time = WallClock::Parse(when);
        if (!time)
            read.Fail("deliveryTime", "\"" + when + "\" is not a date and time such as 2026-12-24T10:30:00");
        n.deliveryTime = *time;
        // The file says channel where the struct says group; ToJson makes the same swap.
        n.group = read.Get<std::string>(p, "channel");
        n.title = read.Get<std::string>(p, "title");
        n.body = read.Get<std::string>(p, "body");
        n.smallIcon = read.GetOptional<std::string>(p, "smallIcon");
        n.largeIcon = read.GetOptional<std::string>(p, "largeIcon");
        n.badgeNumber = read.GetOptional<int>(p, "badgeNumber");
        entry.reschedule = read.Get<bool>(p, "reschedule");
        record.pending.push_back(std::move(entry));
    }
    return record;
}
