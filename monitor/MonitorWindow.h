// The port monitor's window: a resizable top-level window owned by the main
// dialog with the port table, the chart of one port, the interval and the
// status bar. It never waits on its worker: reports arrive as posted messages.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ChartView.h"
#include "Controls.h"
#include "Dialog.h"
#include "IniSettings.h"
#include "Journal.h"
#include "MonitorHistory.h"
#include "SampleSpool.h"
#include "MonitorWorker.h"
#include "Notices.h"
#include "PortTable.h"
#include "RestartWatch.h"
#include "RowLooks.h"
#include "resource.h"

namespace monitor {

// How the monitor flashes when the switch stops answering: FlashWindowEx,
// replaced by tests that count the calls.
extern BOOL(WINAPI* g_monitorFlashWindow)(PFLASHWINFO);

class CMonitorWindow : public dlg::CDialog {
public:
    enum { IDD = IDD_MONITOR };
    static constexpr const wchar_t* kSection = L"Monitor";
    static constexpr int kDefaultInterval = 2;
    // Names the DPI of the section's sizes, places and widths (96 since this
    // key exists; a file without it holds pixels of the DPI it was left at).
    static constexpr const wchar_t* kDpiKey = L"GeometryDpi";

    CMonitorWindow(const sdk::SdkApi& api, const MonitorConnection& connection);
    ~CMonitorWindow() override;

    // Creates the window (shown) and starts its worker; false when the window
    // could not be made.
    bool Open(HWND owner);
    // The worker, for whoever waits for it at the tool's exit.
    std::shared_ptr<CMonitorWorker> Worker() const { return m_worker; }
    // True while a handler of this window waits in a box or a dialog: the
    // window may be closed meanwhile, but the object must outlive the handler.
    bool InModalLoop() const { return m_modalDepth > 0; }

protected:
    const dlg::MessageTable& GetMessageTable() const override;
    void BindControls() override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    // Escape and the close box: the window goes at once; the worker ends by itself.
    void OnCancel() override { DestroyWindow(); }

private:
    static const dlg::MessageEntry kMessageEntries[];
    static const dlg::MessageTable kMessageTable;

    // Handlers of the message table.
    LRESULT OnSize(WPARAM type, LPARAM size);
    LRESULT OnGetMinMaxInfo(WPARAM, LPARAM info);
    LRESULT OnReports(WPARAM, LPARAM);
    LRESULT OnContextMenu(WPARAM window, LPARAM point);
    LRESULT OnDestroy(WPARAM, LPARAM);
    void OnIntervalChange();
    void OnSaveCsv();
    void OnReboot();
    LRESULT OnListCustomDraw(NMHDR* header);
    LRESULT OnListItemChanged(NMHDR* header);
    LRESULT OnListKeyDown(NMHDR* header);
    LRESULT OnListColumnClick(NMHDR* header);
    void OnRename();
    void OnCopy();
    LRESULT OnNoticesKeyDown(NMHDR* header);
    void OnCloseNotices();
    void OnProblemsFirst();

    void InitTable();
    void InitInterval();
    void RestorePlacement();
    void SavePlacement();
    void Layout();
    void OnScanReport(const ScanReport& report);
    void OnRestartReport(const RestartReport& report);
    void UpdateRow(int port, const status::PORT_STATUS& status, const LocalTime& time);
    // `ownFailure`: the port's own query failed while the switch answered.
    void MarkStale(int port, bool ownFailure);
    // A port's 障害 value coming and going: its span on the notice board.
    void FollowFault(int port, const wchar_t* failure, int64_t seconds);
    // The switch's outage ending: its span on the notice board.
    void RememberOutage(int64_t endSeconds);
    void SetRowColours(int port, const RowColours& colours);
    void ShowReach(const ScanReport& report);
    // Rows keep their port as their own value: a sort moves them.
    int RowOfPort(int port) const;
    int PortOfRow(int row) const;
    std::vector<int> SelectedPorts() const;
    const std::wstring& NameOf(int port) const;
    void KeepSortValues(int port, const status::PORT_STATUS& status, const LocalTime& time);
    porttable::SortKey SortKeyOf(int port, int column) const;
    porttable::Problem ProblemOfPort(int port) const;
    static int CALLBACK CompareRows(LPARAM portA, LPARAM portB, LPARAM self);
    void SortTable();
    void RestoreColumnWidths();
    void SaveColumnWidths();
    void WidenForSortArrow(int column);
    void SetCell(int row, int column, const wchar_t* text);
    void ShowTotals();
    // The restart watches' news on the notice board.
    void ShowWatch();
    // The notice board in its list (shown only when it has lines) and the
    // restart count in the status bar.
    void ShowNotices();
    int NoticesHeight(int width);
    void ShowRestartCount();
    void JournalSwitch(const ScanReport& report);
    void JournalLink(int port, const wchar_t* linkState, const LocalTime& time);
    void JournalWatchEnd(const CRestartWatch& watch, const LocalTime& time);
    void Record(journal::Kind kind, const LocalTime& time, int port, std::optional<double> seconds = std::nullopt,
                const device::SwitchError* failure = nullptr, const std::wstring& message = std::wstring());
    void ShowJournalFailure();
    int ReadSetting(const wchar_t* key, int fallback);
    std::optional<int> ReadDpiSetting();
    void WriteSetting(const wchar_t* key, int value);
    // Runs a handler's box or dialog and gives its result, or nothing when
    // the window was closed while it ran: the handler then returns at once.
    template <typename Call> auto RunModal(Call call) -> std::optional<decltype(call())>;

    sdk::SdkApi m_api;
    MonitorConnection m_connection;
    std::shared_ptr<CMonitorWorker> m_worker;
    // What the open window holds: made in WM_INITDIALOG and freed in
    // WM_DESTROY, so that closing deletes the spool file at once and gives
    // the history's memory back; the next open starts fresh.
    struct Data {
        explicit Data(int ports);
        CSampleHistory history;
        CSampleSpool spool;
        std::vector<RowColours> rowColours;  // per port; a stale row's are the stale look
        std::vector<double> power;           // last PoE power per port as parsed; NaN when unknown
        std::vector<std::wstring> names;     // per port, cleaned; empty when it has none
        // Each port's last answer and its time, which the table is sorted by.
        std::vector<status::PORT_STATUS> lastStatus;
        std::vector<std::optional<int64_t>> lastSeconds;
        CRestartWatches watch;
        CNoticeBoard notices;
        // Per port, what the problems-first view and the fault spans need.
        struct PortState {
            bool ownFailure = false;
            bool stale = false;
            bool everUp = false;
            bool inFault = false;
            int64_t faultSince = 0;
            std::optional<int64_t> lastNormal;  // its last answer with 障害 "normal"
        };
        std::vector<PortState> ports;
        // The local time of the last good answer of any port.
        std::optional<int64_t> lastGoodAnswer;
        // The switch not answering since `outageSince` (its last good answer,
        // or the first failed scan's time when it never answered); whether it
        // ever answered since the opening.
        bool outage = false;
        int64_t outageSince = 0;
        bool everAnswered = false;
        // For the journal: each port's link at its last good answer, and
        // whether the last full scan reached the switch; unknown at first.
        enum class Link { kUnknown, kUp, kDown };
        std::vector<Link> links;
        enum class Reach { kUnknown, kReached, kFailed };
        Reach reach = Reach::kUnknown;
    };
    std::unique_ptr<Data> m_data;
    settings::CIniSettings m_settings;
    journal::CJournal m_journal;
    // A journal that cannot be written is said once in the status bar.
    bool m_journalFailed = false;
    bool m_journalNotice = false;
    int m_interval = kDefaultInterval;
    int m_chartPort = 1;
    int m_listTop = 0;
    int m_sortColumn = -1;  // none until a column title is clicked
    bool m_sortAscending = true;
    bool m_problemsFirst = false;
    // What the notices list holds: each line's key and text.
    std::vector<std::pair<LPARAM, std::wstring>> m_shownNotices;
    // Restarts asked for and not yet answered: their request text stays.
    size_t m_restartsPending = 0;
    int m_modalDepth = 0;  // handlers of this window inside a modal loop

    dlg::CListViewCtrl m_list;
    dlg::CListViewCtrl m_notices;
    dlg::CStatusBarCtrl m_status;
    dlg::CComboBoxCtrl m_intervalCombo;
    CChartView m_chart;
};

}  // namespace monitor
