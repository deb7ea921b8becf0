/*
 * Turns one StatusInput into the complete HTML page and keeps nothing between calls. StatusPage
 * makes a Page for a single call of Write, which appends the head, the list of problems, one
 * section per switch and the table of events to m_out in the order the reader sees them. The ranks
 * of SwitchHealth and WatchHealth, with the port faults found here, decide which switches come
 * first and which rows are marked. The helpers before the class turn raw values into escaped text
 * or short Japanese words, so the members of Page mostly join finished pieces.
 */
#include "StatusPage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "Figures.h"
#include "JsonMembers.h"
#include "ScanChanges.h"
#include "Utf8Text.h"

namespace agent {

namespace {

// Text for the page: UTF-8 made whole, then the five characters HTML gives
// a meaning escaped. Every value shown goes through it (names come from a
// file, values from a switch).
std::string Html(const std::string& text)
{
    // Repair runs before the escaping, so the loop sees whole UTF-8. It may go byte by byte
    // because the bytes of a multi-byte character are all 0x80 or above and so never match one of
    // the five cases.
    std::string out;
    for (char c : utf8::Repaired(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        // Needed for attributes too: Switch puts a name inside data-switch="...", which a bare
        // quote would end early.
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The figures' rules read UTF-16; the switch's numbers are ASCII, and any
// other text is no number for them.
std::wstring AsciiWide(const std::string& text)
{
    std::wstring wide;
    for (char c : text) {
        // One byte outside ASCII drops the whole text and not just that byte, so a digit followed
        // by a foreign character is not read as the digit alone. The cast is needed because a
        // plain char may be signed, and such bytes would then compare as negative.
        if (static_cast<unsigned char>(c) >= 0x80)
            return std::wstring();
        wide += static_cast<wchar_t>(c);
    }
    return wide;
}

std::string AsciiNarrow(const std::wstring& text)
{
    // One byte comes out for each wide character; what does not fit ASCII shows as a question
    // mark.
    std::string narrow;
    for (wchar_t c : text)
        narrow += c < 0x80 ? static_cast<char>(c) : '?';
    return narrow;
}

// A moment as people read it (ShownMoment); "—" when there is none.
std::string Moment(const std::string& iso)
{
    // The cut is made on the raw text and the escaping comes after it: ShownMoment counts
    // characters, and entities would shift them.
    return iso.empty() ? "—" : Html(ShownMoment(iso));
}

// Gives finished HTML: both names are escaped here, so a caller must not pass the label through
// Html again, or "A&B" would show as "A&amp;B". Switch "A&B", port 3, name "cam" gives "A&amp;B の
// 3 番ポート（cam）"; without a name the brackets are left out.
std::string PortLabel(const std::string& switchName, int port, const std::string& name)
{
    std::string label = Html(switchName) + " の " + std::to_string(port) + " 番ポート";
    if (!name.empty())
        label += "（" + Html(name) + "）";
    return label;
}

// An empty value means that nothing is known and is no fault. Anything else but exactly "normal"
// is one, so a word the switch has not sent before is shown as a problem and not passed over.
bool Faulty(const PortSample& port)
{
    return !port.portFailure.empty() && port.portFailure != "normal";
}

// Returns a reference, either into the snapshot or to an empty list that lives as long as the
// program, so no ports are copied; the result must not outlive the snapshot. It does not look at
// snapshot.up: for a switch that is down these are old figures, and the callers decide whether
// they may still count.
const std::vector<PortSample>& ShownPorts(const SwitchSnapshot& snapshot)
{
    static const std::vector<PortSample> none;
    return snapshot.lastAnswered ? snapshot.lastAnswered->ports : none;
}

// The phase goes before the latest answer, because a device whose port is being restarted is
// expected to be silent. Only outside those two phases does targetUp speak, with three states: not
// checked yet, answering, not answering. The last line may read the value because the empty case
// has returned by then.
std::string WatchState(const WatchSample& watch)
{
    if (watch.phase == "restarting")
        return "再起動中";
    if (watch.phase == "recovering")
        return "復帰待ち";
    if (!watch.targetUp)
        return "未確認";
    return *watch.targetUp ? "応答あり" : "応答なし";
}

// Holds the page while it is being written. It keeps a reference to the input, which has to
// outlive it, and it is good for one call of Write, since the text is moved out at the end and the
// collected problems stay.
class Page {
public:
    explicit Page(const StatusInput& input) : m_in(input) {}

    std::string Write()
    {
        Head();
        // The warning is part of every page and hidden by the style sheet until the script gives
        // the body the class "offline". It has to stand inside the body, because each refresh
        // replaces everything in there.
        m_out += "<body>\n<p id=\"stale\">⚠ エージェントに接続できません。表示は最後に受け取ったものです。</p>\n";
        m_out += "<header><h1>Velmora PoE HUB ツール — エージェントの状態</h1>\n<p class=\"meta\">バージョン " +
                 Html(m_in.version) + "・待ち受け " + Html(m_in.listen) + "・開始 " + Moment(m_in.started) + "・表示 " +
                 Moment(m_in.now) + "（" + std::to_string(m_in.intervalSeconds) +
                 " 秒ごとに更新）</p></header>\n<main>\n";
        Problems();
        // Sorting pointers leaves the input, which is const, in its configured order and copies no
        // snapshot with its lists of ports.
        std::vector<const SwitchSnapshot*> order;
        for (const SwitchSnapshot& snapshot : m_in.switches)
            order.push_back(&snapshot);
        // Switches with a problem first, the worst first; else as configured.
        std::stable_sort(order.begin(), order.end(),
                         [this](const SwitchSnapshot* a, const SwitchSnapshot* b) { return Worst(*a) > Worst(*b); });
        for (const SwitchSnapshot* snapshot : order)
            Switch(*snapshot);
        Events();
        m_out += "</main>\n</body>\n</html>\n";
        // m_out is a member, so without the move the whole page would be copied on return.
        return std::move(m_out);
    }

private:
    // Writes styles and script inline, as kStatusPagePolicy lets nothing be loaded. The script
    // waits the interval, fetches its own path past the cache and swaps in the new body; a failed
    // fetch or an error status leaves the old body and marks it offline. The next wait starts only
    // after the fetch has ended, so slow answers do not pile up. The head is not replaced: a
    // changed interval, style or script takes effect only when the page is loaded again.
    void Head()
    {
        // The interval is raised to at least 1 second, so that 0 does not make the browser ask
        // without a pause. The script counts in milliseconds (15 becomes 15000), the refresh for
        // browsers without scripts in seconds.
        m_out += "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\">\n"
                 "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                 "<title>Zentrova エージェントの状態</title>\n<style>\n"
                 "body{font-family:sans-serif;margin:0 auto;padding:0.5em 1em;max-width:80em;line-height:1.4;"
                 "color:#111;background:#fff}\n"
                 "h1{font-size:1.3em;margin:0.3em 0}h2{font-size:1.15em;margin:1.2em 0 0.3em}"
                 "h3{font-size:1em;margin:0.8em 0 0.2em}\n"
                 ".meta{color:#444;margin:0}\n"
                 ".wide{overflow-x:auto}\n"
                 "table{border-collapse:collapse;margin:0.2em 0}th,td{border:1px solid #bbb;padding:0.15em "
                 "0.45em;text-align:left;white-space:nowrap}td.n{text-align:right}th{background:#eee}\n"
                 ".problem{background:#fde8e8;font-weight:bold}.problem td:first-child{border-left:0.3em solid "
                 "#b00}\n"
                 ".warning{background:#fff4d6;font-weight:bold}\n"
                 "#problems li{margin:0.2em 0;padding:0.2em 0.4em;border-left:0.3em solid #b00;"
                 "background:#fde8e8;list-style:none}#problems li.warning{border-left-color:#a60;"
                 "background:#fff4d6}\n"
                 "#problems ul{padding:0;margin:0.3em 0}\n"
                 ".badge{display:inline-block;padding:0 0.4em;border:1px solid;border-radius:0.3em;"
                 "font-size:0.9em;margin-left:0.5em}\n"
                 ".up{color:#060}.down{color:#b00;font-weight:bold}\n"
                 "dl{display:grid;grid-template-columns:max-content auto;gap:0 1em;margin:0.2em 0}dt{color:#444}"
                 "dd{margin:0}\n"
                 "#stale{display:none;background:#b00;color:#fff;padding:0.3em 0.6em;font-weight:bold}"
                 ".offline #stale{display:block}\n"
                 "</style>\n<script>\n"
                 "(function(){var every=" +
                 std::to_string(std::max(1, m_in.intervalSeconds) * 1000) +
                 ";function again(){fetch(location.pathname,{cache:'no-store'}).then(function(r){"
                 "if(!r.ok)throw r.status;return r.text();}).then(function(t){var d=new DOMParser()"
                 ".parseFromString(t,'text/html');document.body.innerHTML=d.body.innerHTML;"
                 "document.body.className='';}).catch(function(){document.body.className='offline';})"
                 ".then(function(){setTimeout(again,every);});}setTimeout(again,every);})();\n"
                 "</script>\n<noscript><meta http-equiv=\"refresh\" content=\"" +
                 std::to_string(std::max(1, m_in.intervalSeconds)) + "\"></noscript>\n</head>\n";
    }

    // The rank that orders the sections: the worst of the switch itself, its watched devices and
    // its ports. A port fault counts as a warning at most, so a switch with one faulty port ranks
    // below one where a device was given up. Port faults do not enter the health that StatusJson
    // gives.
    Health Worst(const SwitchSnapshot& snapshot) const
    {
        Health worst = SwitchHealth(snapshot);
        for (const WatchSample& watch : snapshot.watched)
            worst = std::max(worst, WatchHealth(watch));
        // The ports of a switch that is down come from an earlier scan, so their faults do not
        // count; Problems leaves them out by the same test.
        if (snapshot.up) {
            for (const PortSample& port : ShownPorts(snapshot))
                worst = std::max(worst, Faulty(port) ? Health::kWarning : Health::kFine);
        }
        return worst;
    }

    // The text must already be escaped HTML, since Problems writes it into the list as it is.
    void Problem(Health health, const std::string& text) { m_problems.emplace_back(health, text); }

    // Collects all problems before writing any, because the heading gives their number and the
    // list is sorted by rank. It must keep to the conditions of Worst, or a switch could be moved
    // to the top without a line that says why.
    void Problems()
    {
        for (const SwitchSnapshot& snapshot : m_in.switches) {
            const std::string which = "スイッチ " + Html(snapshot.name) + "（" + Html(snapshot.address) + "）";
            // Whether it was scanned is asked first: before the first scan there is no answer to
            // judge, and the switch would be reported as silent.
            if (!snapshot.scanned)
                Problem(Health::kWarning, which + "はまだスキャンされていません");
            else if (!snapshot.up)
                Problem(Health::kCritical, which + "が応答しません（" + Moment(snapshot.since) + " から）");
            // Watched devices are listed even while their switch is down, unlike the port faults
            // further on.
            for (const WatchSample& watch : snapshot.watched) {
                const std::string label = PortLabel(snapshot.name, watch.port, watch.name);
                // Giving up is tested before the general case, so a device gets one line, the
                // critical one. The failed checks in the other line read as "2 / 3": two failures
                // so far, three being the configured number.
                if (watch.gaveUp)
                    Problem(Health::kCritical, label + ": 機器が応答せず、再起動をあきらめました（24 時間に " +
                                                   std::to_string(RestartsWithinDay(watch, m_in.nowUnixSeconds)) +
                                                   " / " + std::to_string(watch.maxPerDay) + " 回）");
                else if (WatchHealth(watch) != Health::kFine)
                    Problem(Health::kWarning, label + ": 機器が応答しません（" + WatchState(watch) + "、失敗 " +
                                                  std::to_string(watch.failedChecks) + " / " +
                                                  std::to_string(watch.fails) + "）");
            }
            if (!snapshot.up)
                continue;  // the figures are not today's
            for (const PortSample& port : ShownPorts(snapshot)) {
                if (Faulty(port))
                    Problem(Health::kWarning,
                            PortLabel(snapshot.name, port.port, port.name) + ": 障害 " + Html(port.portFailure));
            }
        }
        // Critical is the larger value and so comes first; within a rank the stable sort keeps the
        // order of the configuration.
        std::stable_sort(m_problems.begin(), m_problems.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        m_out += "<section id=\"problems\"><h2>問題（" + std::to_string(m_problems.size()) + " 件）</h2>\n";
        if (m_problems.empty()) {
            m_out += "<p>問題はありません。</p>\n";
        } else {
            m_out += "<ul>\n";
            for (const auto& [health, text] : m_problems)
                m_out += std::string("<li class=\"") + (health == Health::kCritical ? "critical" : "warning") +
                         "\">⚠ " + text + "</li>\n";
            m_out += "</ul>\n";
        }
        m_out += "</section>\n";
    }

    // The badge tells only how the switch itself answers. A device that gave up or a faulty port
    // does not change it; those show in the rows of the tables.
    void Switch(const SwitchSnapshot& snapshot)
    {
        const Health health = SwitchHealth(snapshot);
        m_out += "<section class=\"switch\" data-switch=\"" + Html(snapshot.name) + "\">\n<h2>" + Html(snapshot.name);
        // The three ranks of SwitchHealth stand for exactly three situations: fine has answered,
        // critical was scanned without an answer, and what remains has not been scanned.
        if (health == Health::kFine)
            m_out += "<span class=\"badge up\">応答あり</span>";
        else if (health == Health::kCritical)
            m_out += "<span class=\"badge down\">⚠ 応答なし</span>";
        else
            m_out += "<span class=\"badge\">未スキャン</span>";
        m_out += "</h2>\n<dl><dt>アドレス</dt><dd>" + Html(snapshot.address) + "</dd><dt>モデル</dt><dd>" +
                 std::to_string(snapshot.model) + " ポート</dd><dt>状態</dt><dd>" +
                 (snapshot.scanned
                      ? std::string(snapshot.up ? "応答あり" : "応答なし") + "（" + Moment(snapshot.since) + " から）"
                      : std::string("—")) +
                 "</dd><dt>最終スキャン</dt><dd>";
        // This is the latest scan that was answered, which for a silent switch is older than the
        // latest attempt. A scan of 0.8124 seconds shows as 812 milliseconds.
        if (snapshot.lastAnswered) {
            char duration[32];
            std::snprintf(duration, sizeof(duration), "%.0f", snapshot.lastAnswered->seconds * 1000);
            m_out += Moment(snapshot.lastAnswered->time) + "（" + duration + " ミリ秒）";
        } else {
            m_out += "—";
        }
        m_out += "</dd></dl>\n";
        Watches(snapshot);
        Ports(snapshot);
        m_out += "</section>\n";
    }

    // Writes nothing when no port is watched, not even the heading. Cooldown and restart count are
    // worked out against the input's one moment, so all rows of a page agree with the time in its
    // header.
    void Watches(const SwitchSnapshot& snapshot)
    {
        if (snapshot.watched.empty())
            return;
        m_out += "<h3>監視している機器</h3>\n<div class=\"wide\"><table class=\"watch\">\n<tr><th>ポート</th>"
                 "<th>名前</th><th>監視対象</th><th>状態</th><th>失敗</th><th>クールダウン残り</th>"
                 "<th>24 時間の再起動</th><th>あきらめ</th></tr>\n";
        for (const WatchSample& watch : snapshot.watched) {
            const Health health = WatchHealth(watch);
            // Whole seconds, rounded up; 0 covers both no cooldown and one that is over, and shows
            // as a dash.
            const int64_t left = CooldownLeftSeconds(watch, m_in.nowUnixSeconds);
            m_out +=
                std::string("<tr") +
                (health == Health::kCritical  ? " class=\"problem\""
                 : health == Health::kWarning ? " class=\"warning\""
                                              : "") +
                "><td class=\"n\">" + std::to_string(watch.port) + "</td><td>" + Html(watch.name) + "</td><td>" +
                Html(watch.target) + "</td><td>" + (health == Health::kFine ? "" : "⚠ ") + WatchState(watch) +
                "</td><td class=\"n\">" + std::to_string(watch.failedChecks) + " / " + std::to_string(watch.fails) +
                "</td><td class=\"n\">" + (left > 0 ? std::to_string(left) + " 秒" : std::string("—")) +
                "</td><td class=\"n\">" + std::to_string(RestartsWithinDay(watch, m_in.nowUnixSeconds)) + " / " +
                std::to_string(watch.maxPerDay) + "</td><td>" + (watch.gaveUp ? "⚠ はい" : "いいえ") + "</td></tr>\n";
        }
        m_out += "</table></div>\n";
    }

    // Shows the ports of the latest answered scan even while the switch is down; the heading then
    // says that the values are old.
    void Ports(const SwitchSnapshot& snapshot)
    {
        const std::vector<PortSample>& ports = ShownPorts(snapshot);
        if (ports.empty())
            return;
        m_out += "<h3>ポート" + std::string(snapshot.up ? "" : "（最後に応答したスキャンの値）") +
                 "</h3>\n<div class=\"wide\"><table class=\"ports\">\n<tr><th>ポート</th><th>名前</th>"
                 "<th>リンク</th><th>速度</th><th>PoE (W)</th><th>障害</th><th>送信</th><th>受信</th></tr>\n";
        for (const PortSample& port : ports) {
            // Three states: a state that LinkUp cannot tell gets no colour, and its text is shown
            // as the switch gave it.
            const std::optional<bool> link = LinkUp(port.linkState);
            // The figures' functions take and give wide text, hence the way there and back. An
            // empty result means there is no figure to show, and the cell falls back to the raw
            // text, escaped.
            const std::string power = AsciiNarrow(figures::PowerText(AsciiWide(port.poePower)));
            const std::string sent = AsciiNarrow(figures::BitRateText(AsciiWide(port.sendBytesSpeed)));
            const std::string received = AsciiNarrow(figures::BitRateText(AsciiWide(port.recvBytesSpeed)));
            m_out += std::string("<tr") + (Faulty(port) ? " class=\"problem\"" : "") + "><td class=\"n\">" +
                     std::to_string(port.port) + "</td><td>" + Html(port.name) + "</td><td" +
                     (link ? (*link ? " class=\"up\"" : " class=\"down\"") : "") + ">" + Html(port.linkState) +
                     "</td><td>" + Html(port.speed) + "</td><td class=\"n\">" +
                     (power.empty() ? Html(port.poePower) : power) + "</td><td>" + (Faulty(port) ? "⚠ " : "") +
                     Html(port.portFailure) + "</td><td class=\"n\">" +
                     (sent.empty() ? Html(port.sendBytesSpeed) : sent) + "</td><td class=\"n\">" +
                     (received.empty() ? Html(port.recvBytesSpeed) : received) + "</td></tr>\n";
        }
        m_out += "</table></div>\n";
    }

    void Events()
    {
        m_out += "<section id=\"events\"><h2>最近のイベント（新しい順、最大 " + std::to_string(kStatusEvents) +
                 " 件）</h2>\n";
        // The events are oldest first, so the window is the tail: with 120 events and a limit of
        // 50, first is 70.
        const size_t first = m_in.events.size() > kStatusEvents ? m_in.events.size() - kStatusEvents : 0;
        // Can hold only when there are no events at all, as the limit is above zero.
        if (first == m_in.events.size()) {
            m_out += "<p>まだありません。</p>\n</section>\n";
            return;
        }
        m_out += "<div class=\"wide\"><table>\n<tr><th>時刻</th><th>スイッチ</th><th>ポート</th><th>イベント</th>"
                 "<th>メッセージ</th></tr>\n";
        // Runs from newest to oldest with i one above the index, so the unsigned counter never has
        // to go below zero: 120 down to 71 reads the entries 119 down to 70.
        for (size_t i = m_in.events.size(); i > first; --i) {
            // With exceptions turned off a broken line gives a discarded value, which is no
            // object, and is skipped. It has still used up one of the 50 places, so the table may
            // be shorter.
            const nlohmann::json event = nlohmann::json::parse(m_in.events[i - 1], nullptr, false);
            if (!event.is_object())
                continue;
            const auto text = [&event](const char* name) { return StringMember(event, name); };
            const auto port = event.find("port");
            // A library failure's message already ends in its "(code)".
            const std::string message = text("message");
            // The port is written only when it is an integer; a missing one or another type leaves
            // the cell empty.
            m_out += "<tr><td>" + Moment(text("time")) + "</td><td>" + Html(text("switch")) + "</td><td class=\"n\">" +
                     (port != event.end() && port->is_number_integer() ? std::to_string(port->get<int64_t>())
                                                                       : std::string()) +
                     "</td><td>" + Html(text("event")) + "</td><td>" + Html(message) + "</td></tr>\n";
        }
        m_out += "</table></div>\n</section>\n";
    }

    // Not a copy: the caller's input has to stay unchanged until Write returns.
    const StatusInput& m_in;
    std::string m_out;
    std::vector<std::pair<Health, std::string>> m_problems;
};

}  // namespace

std::string StatusPage(const StatusInput& input)
{
    return Page(input).Write();
}

}  // namespace agent
