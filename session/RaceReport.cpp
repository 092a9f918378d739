/*
 * Follows one race at a time from per-frame Update calls and produces one JSON line for it. Update
 * starts afresh when the current level changes, Release takes a snapshot as the racers are let go,
 * Follow then tracks their z and place, and Over decides when the line is due. Finish closes a
 * race still open at the end of the run. They share race_, in which a released race has the player
 * at index 0.
 */
#include "session/RaceReport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>

#include "obstacles/LevelEndPart.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "racers/CharacterBehaviour.h"
#include "racers/SwitchToolController.h"
#include "session/AutoPlayer.h"
#include "session/GameManager.h"
#include "session/LevelManager.h"
#include "session/UIManager.h"

namespace {
// Hundredths of a second and centimetres are what a designer reads.
double Rounded(double value) {
    return std::round(value * 100.0) / 100.0;
}

nlohmann::ordered_json OrNull(std::optional<double> value) {
    return value ? nlohmann::ordered_json(Rounded(*value)) : nlohmann::ordered_json(nullptr);
}

bool FailPanelUp() {
    Ref<UIManager> ui = UIManager::Instance();
    return ui && ui->_failUI && ui->_failUI->activeInHierarchy();
}
}  // namespace

double RaceReport::Now() const {
    return Engine::TryCurrent() ? Time::clock().realtime : 0.0;
}

int RaceReport::Update(std::ostream& out) {
    LevelScript* level = LevelManager::_currentLevel.get();
    double now = Now();
    if (race_.level != level) {
        // A restart or a retry before the race was over.
        if (race_.released && !race_.written) Write(out, false, now);
        race_ = Race{};
        race_.level = level;
    }
    // A written race stays in race_ until the level instance changes, so its remaining frames add
    // no second line.
    if (!level || race_.written) return written_;
    if (!race_.released) {
        // The racers are made frozen; the end of the countdown lets them go.
        if (!level->_levelIsDone || !GameManager::CanPlay || !level->playerChar) return written_;
        Release(*level, now);
    }
    Racer& player = race_.racers.front();
    // A fail is noted only while the player has no recorded place, so a panel that comes up after
    // the finish does not count as one.
    if (!race_.failTime && player.place < 0 && FailPanelUp()) race_.failTime = now;
    // Once the player has failed it is followed with racing false: its z stays current but its
    // best z and stall clock stand still, while the bots go on as before.
    for (Racer& racer : race_.racers) Follow(racer, now, &racer != &player || !race_.failTime);
    // The coins are the gain since the release and freeze with the player's result, so coins added
    // while the bots still race are left out.
    if (!PlayerHasResult())
        if (Ref<UIManager> ui = UIManager::Instance()) race_.coins = ui->coinCount - race_.coinsAtStart;
    if (Over(now)) Write(out, true, now);
    return written_;
}

int RaceReport::Finish(std::ostream& out) {
    // A level whose racers were never let go leaves no line, and a race already written is not
    // repeated.
    if (!race_.released || race_.written) return written_;
    double now = Now();
    for (Racer& racer : race_.racers) Follow(racer, now, true);
    Write(out, false, now);
    return written_;
}

bool RaceReport::HoldsResult() const {
    return race_.released && !race_.written && PlayerHasResult();
}

void RaceReport::Release(LevelScript& level, double now) {
    race_.released = true;
    race_.start = now;
    race_.levelCount = LevelManager::LevelCount;
    for (const TemplateRef& section : level.levelData)
        race_.sections.push_back(section ? section->path : "?");
    if (Ref<SwitchToolController> tools = SwitchToolController::I())
        race_.tools = AutoPlayer::OfferedTools(*tools);
    // Sorted so that the line does not depend on the order in which OfferedTools lists the tools.
    std::sort(race_.tools.begin(), race_.tools.end());
    if (Ref<UIManager> ui = UIManager::Instance()) race_.coinsAtStart = ui->coinCount;
    if (LevelEndPart* finish = level.gameObject()->GetComponentInChildren<LevelEndPart>())
        race_.finishZ = finish->transform().position().z;

    // The player must go in first: the front() calls, the fail test in Over and the bot loop in
    // Line, which starts at 1, rely on it.
    std::vector<CharacterBehaviour*> racers = {level.playerChar.get()};
    for (const Ref<CharacterBehaviour>& bot : level.botChars)
        if (bot) racers.push_back(bot.get());
    // Named as --trace names them: the second and later of one name get " (2)", " (3)"...
    std::map<std::string, int> seen;
    for (CharacterBehaviour* racer : racers) {
        Racer entry;
        entry.racer = racer;
        entry.name = racer->name();
        if (int count = ++seen[entry.name]; count > 1) entry.name += " (" + std::to_string(count) + ")";
        entry.bestZ = entry.z = racer->transform().position().z;
        // The stall clock starts at the release, so a racer that never moves is counted as
        // standing from then on.
        entry.lastAdvance = now;
        race_.racers.push_back(std::move(entry));
    }
}

void RaceReport::Follow(Racer& racer, double now, bool racing) {
    if (!racer.racer) return;  // its level is gone: it stays where it was last seen
    const CharacterBehaviour& behaviour = *racer.racer;
    racer.z = behaviour.transform().position().z;
    // The first place seen is kept along with its time; later frames only refresh z.
    if (racer.place < 0 && behaviour.currentPlace > 0) {
        racer.place = behaviour.currentPlace;
        racer.finishTime = now;
    }
    if (racer.place > 0 || !racing) return;
    // Progress is measured against the best z, so a racer rocking against an obstacle stands still.
    if (racer.z >= racer.bestZ + progressStep) {
        racer.longestStall = std::max(racer.longestStall, now - racer.lastAdvance);
        racer.bestZ = racer.z;
        racer.lastAdvance = now;
    }
}

bool RaceReport::PlayerHasResult() const {
    if (race_.racers.empty()) return false;
    return race_.racers.front().place > 0 || race_.failTime.has_value();
}

bool RaceReport::Over(double now) const {
    for (size_t i = 0; i < race_.racers.size(); ++i) {
        const Racer& racer = race_.racers[i];
        // Standing still is not final: a bot that advances again while another is still racing
        // counts as unfinished once more. Only the player can be done through a fail.
        bool done = racer.place > 0 || (i == 0 && race_.failTime) || !racer.racer ||
                    now - racer.lastAdvance >= stallLimit;
        if (!done) return false;
    }
    return true;
}

std::string RaceReport::PlayerResult(bool over, double now) const {
    const Racer& player = race_.racers.front();
    // A place outranks a fail, should both be recorded in the same frame.
    if (player.place > 0) return player.place <= 3 ? "won" : "lost";
    if (race_.failTime) return "failed";
    // A race cut short gives "abandoned" even if the player had stood still past the limit, since
    // "stuck" needs a race that was over.
    return over && now - player.lastAdvance >= stallLimit ? "stuck" : "abandoned";
}

nlohmann::ordered_json RaceReport::Line(bool over, double now) const {
    const Racer& player = race_.racers.front();
    // Stays empty for a player with neither a place nor a fail, which makes raceTime null and lets
    // the stall below run up to now.
    std::optional<double> playerEnd = player.finishTime ? player.finishTime : race_.failTime;
    nlohmann::ordered_json line;
    line["levelCount"] = race_.levelCount;
    line["bonus"] = (race_.levelCount + 1) % 5 == 0;  // every fifth level is a bonus level
    line["sections"] = race_.sections;
    line["tools"] = race_.tools;
    line["result"] = PlayerResult(over, now);
    line["place"] = player.place > 0 ? nlohmann::ordered_json(player.place) : nlohmann::ordered_json(nullptr);
    line["raceTime"] = OrNull(playerEnd ? std::optional<double>(*playerEnd - race_.start) : std::nullopt);
    line["z"] = Rounded(player.z);
    // Follow books a stall only when it ends, so the open one is added here: with 1.4 stored, a
    // last advance at 20 and an end at 23, the line says 3.
    line["longestStall"] =
        Rounded(std::max(player.longestStall, playerEnd.value_or(now) - player.lastAdvance));
    line["coins"] = race_.coins;
    line["finishZ"] =
        race_.finishZ ? nlohmann::ordered_json(Rounded(*race_.finishZ)) : nlohmann::ordered_json(nullptr);
    line["elapsed"] = Rounded(now - race_.start);
    line["over"] = over;
    nlohmann::ordered_json bots = nlohmann::ordered_json::array();
    for (size_t i = 1; i < race_.racers.size(); ++i) {
        const Racer& bot = race_.racers[i];
        nlohmann::ordered_json entry;
        entry["racer"] = bot.name;
        entry["place"] = bot.place > 0 ? nlohmann::ordered_json(bot.place) : nlohmann::ordered_json(nullptr);
        entry["time"] =
            OrNull(bot.finishTime ? std::optional<double>(*bot.finishTime - race_.start) : std::nullopt);
        entry["z"] = Rounded(bot.z);
        entry["stuck"] = bot.place < 0 && now - bot.lastAdvance >= stallLimit;
        bots.push_back(std::move(entry));
    }
    line["bots"] = std::move(bots);
    return line;
}

void RaceReport::Write(std::ostream& out, bool over, double now) {
    out << Line(over, now).dump() << '\n';
    race_.written = true;
    ++written_;
}

GameRunner::RaceReportStep RaceReport::ForRun(std::shared_ptr<RaceReport> report) {
    // The step shares ownership of the report, so it stays alive as long as the runner keeps the
    // step.
    return [report](Scene&, std::ostream& out, bool runEnds) {
        return runEnds ? report->Finish(out) : report->Update(out);
    };
}
