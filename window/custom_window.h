#pragma once
#include "afxwin.h"
#include "gdiplus_api.h"
#include "installer_guard.h"
#include "switch_sequencer.h"
#include "bar_geometry.h"
#include "high_contrast_colors.h"
#include "high_contrast_setting.h"
#include "installer_launcher.h"
#include "progress_accessibility.h"
#include "progress_animation.h"
#include "rgb_color.h"
#include "timer_ids.h"

class RunLog;

// The program's one window: a small dark progress window that holds all of
// the run's state, from the command-line values to the drawing metrics.
class CCustomWindow : public CFrameWnd {
public:
    CCustomWindow();
    ~CCustomWindow() override;

    // Reads the command line (the whole text, as GetCommandLineW gives it).
    void ParseCommandLine(const wchar_t* commandLine);
    // Makes the native window; rect is its outer rectangle at scale 1.
    BOOL CreateProgressWindow(const RECT& rect);
    void UpdateLayout();

    void DrawContent(CDC* pDC);
    void DrawMessage(CDC* pDC);
    void DrawProgressBar(CDC* pDC);
    // The same with the paint's colours given: a paint settles them once,
    // as high contrast reads them from the theme.
    void DrawMessage(CDC* pDC, const WindowPalette& palette);
    void DrawProgressBar(CDC* pDC, const WindowPalette& palette);
    void RedrawProgressBar();
    // Shows the bar's end at once and stops the animation for good.
    void JumpProgressToEnd();
    // Adds one rounded-rectangle figure, or a plain rectangle for a radius
    // that is not greater than zero.
    static void AddRoundRectPath(Gdiplus::GpPath* path, const Gdiplus::RectF& rect, float radius);

    int m_nCornerRadius = 8;
    int m_nBarRadius = 3;
    RgbColor m_clrText{235, 235, 237};
    RgbColor m_clrTrack{65, 77, 102};
    RgbColor m_clrFill{33, 128, 253};
    RgbColor m_clrBack{47, 55, 74};
    BOOL m_bDragging = FALSE;
    POINT m_ptDragAnchor{0, 0};
    int m_nProgress = 60;
    BOOL m_bAnimating = TRUE;
    BOOL m_bFinished = FALSE;
    RECT m_rcText{0, 0, 0, 0};
    RECT m_rcBar{0, 0, 0, 0};
    CFont m_font;
    int m_nMarginX = 30;
    int m_nMarginTop = 24;
    int m_nBarHeight = 6;
    ULONG_PTR m_gdiplusToken = 0;
    BOOL m_bGdiplusStarted = FALSE;
    double m_dScale = 1.0;
    // The scale came from "--Scale auto": the system's DPI over 96.
    bool m_bScaleAuto = false;
    CString m_strTempDir;
    CString m_strAppName;
    CString m_strMiniName;
    CString m_strGalleryName;
    CString m_strLocalPath;
    bool m_bInstallerLaunched = false;
    // GetTickCount64 when the window was created: the origin of the trace's times.
    ULONGLONG m_nCreationTick = 0;
    // The run's log, which receives every trace line; null when there is none.
    RunLog* m_pRunLog = nullptr;
    // The installer's signature check: started once start-up has let the
    // switch run, answered by WM_INSTALLER_CHECKED.
    CInstallerGuard m_installerGuard;
    // The installer's start, on its worker; answered by WM_INSTALLER_STARTED.
    CInstallerLauncher m_installerLauncher;
    // What the switch keeps beside its program-wide flags and counts.
    SwitchRun m_switchRun;

    // Starts the installer's check; the first prepare tick waits for it.
    void BeginInstallerCheck();

    // Windows' high-contrast mode, read when the object is made and again
    // whenever a setting changes: the window then paints in the theme's colours.
    bool m_bHighContrast = HighContrastIsOn();
    // What screen readers get: the client area's object and the announcements
    // of the bar's value. Declared after m_nProgress, whose value it starts from.
    ProgressAccessibility m_accessibility{ShownPercent(m_nProgress)};

    // The colours of the next paint: the members above, or the theme's in
    // high-contrast mode.
    WindowPalette CurrentPalette() const;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnLButtonDown(UINT nFlags, POINT point);
    void OnLButtonUp(UINT nFlags, POINT point);
    void OnMouseMove(UINT nFlags, POINT point);
    void OnDestroy();
    void OnSize(UINT nType, int cx, int cy);
    void OnNcPaint();
    BOOL OnNcActivate(BOOL bActive);
    void OnTimer(UINT_PTR nIDEvent);
    LRESULT OnInstallerChecked(WPARAM sequence, LPARAM outcome);
    LRESULT OnInstallerStarted(WPARAM unused, LPARAM outcome);
    LRESULT OnGetObject(WPARAM wParam, LPARAM lParam);
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam);
    LRESULT OnSysColorChange(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()

private:
    void ShapeWindow();
    // The progress animation's tick, the first prepare tick and the deadline.
    void ArmCreationTimers();

public:
    // The switch's state for this run, held by the window and its file.
    SwitchState SwitchStateOfTheRun();
    SwitchNames SwitchNamesOfTheRun() const;
    ProgressAnimationState AnimationOfTheRun();
    // Milliseconds since the window's creation.
    long long ElapsedMs() const;

private:
    // A close request ends the run: the switch has its say first.
    void EndSwitchOnClose();

public:
    // Arms a timer so that it falls due one period after the start of the
    // tick being handled (or after now, outside a tick).
    void ArmTimerFromTickStart(UINT_PTR id, UINT periodMs);

private:
    // When the tick being handled began, in performance-counter units; 0
    // outside a tick.
    long long m_nTickStart = 0;
};
