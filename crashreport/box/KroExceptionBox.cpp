/*
 * Builds and runs the exception box as a plain Xlib window. The constructor picks the default
 * button and the message, and CreateWindow lays out and creates the window, its buttons and the
 * report view, then registers the box with the display for event dispatch. Run maps the window and
 * pumps events until an action ends the box. HandleEvent routes each event to the top window, a
 * button or the report view, and keys and clicks reach RunAction through the focus and Command. An
 * optional countdown bar presses its button when the delay runs out, and any focus change stops
 * it.
 */
#include "KroExceptionBox.h"

#include "KroBoxGlyphs.h"
#include "KroClipboard.h"
#include "KroStrings.h"
#include "KroXDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

// Colors of the focused or counting button; Animate blends between these and NormalLook's colors.
constexpr std::uint32_t FocusedFace = KroColors::DarkShadow;
constexpr std::uint32_t FocusedText = 0xffffff;
// Room the window manager's frame and the desktop's panels may take; the box keeps its message within the rest.
constexpr int ScreenReserve = 80;

// Mixes two 0xRRGGBB colors channel by channel in eighths: Step 8 gives From, Step 0 gives To. For
// example, From 0xffffff, To 0x000000 and Step 4 give 4*255/8 = 127, which is 0x7f7f7f.
std::uint32_t Blend8(std::uint32_t From, std::uint32_t To, int Step) {
    std::uint32_t Result = 0;
    for (int Shift = 0; Shift <= 16; Shift += 8) {
        const std::uint32_t A = (From >> Shift) & 0xff, B = (To >> Shift) & 0xff;
        Result |= ((static_cast<std::uint32_t>(Step) * A + static_cast<std::uint32_t>(8 - Step) * B) / 8) << Shift;
    }
    return Result;
}

// The program's file name, for "%appname%".
std::string ProgramFileName() {
    // readlink does not add a terminator, so the name is cut by Length, and one byte is kept
    // spare; when the link cannot be read the name is "program".
    char Path[4096];
    const ssize_t Length = readlink("/proc/self/exe", Path, sizeof Path - 1);
    if (Length <= 0)
        return "program";
    const std::string_view Full(Path, static_cast<std::size_t>(Length));
    const std::size_t Slash = Full.rfind('/');
    return std::string(Slash == std::string_view::npos ? Full : Full.substr(Slash + 1));
}

// Five longs, matching the five 32-bit items of the Motif hints property, since Xlib passes
// format-32 data as an array of long.
struct TMotifHints {
    unsigned long Flags, Functions, Decorations;
    long InputMode;
    unsigned long State;
};

} // namespace

TExceptionBox::TExceptionBox(TKroXDisplay& Display, TExceptSettings& Settings, const TExceptBoxRequest& Request,
                             const TExceptBoxServices& Services)
    : TKroXWindow(Display), Settings(Settings), Request(Request), Services(Services) {
    // An empty caption gives no button, so with the report shown from the start there is no "show"
    // button in the layout.
    if (Settings.ShowReportAtOnce)
        Settings.ButtonCaptions[eaShowBugReport].Assign("");
    // Without the service only rule 1 counts as due. Close is preferred over restart and restart
    // over continue, and each needs its caption; continue also needs a request that can continue.
    const auto Due = [&](std::int32_t Rule) {
        return Services.AutoActionDue != nullptr ? Services.AutoActionDue(Rule) : Rule == 1;
    };
    const auto HasCaption = [&](int Action) { return !Settings.ButtonCaptions[Action].Empty(); };
    if (Due(Settings.AutoClose) && HasCaption(eaCloseApplication))
        Settings.FocusedButton = eaCloseApplication;
    else if (Due(Settings.AutoRestart) && HasCaption(eaRestartApplication))
        Settings.FocusedButton = eaRestartApplication;
    else if (Settings.AutoContinue && HasCaption(eaContinueApplication) && Request.CanContinue)
        Settings.FocusedButton = eaContinueApplication;

    // The exception's message fills "%exceptMsg%" with a full stop added. Trailing line breaks are
    // then dropped so the wrapped text ends in no empty lines.
    std::string Message(Request.Frozen ? Settings.FrozenText.View() : Settings.ErrorText.View());
    ReplaceSubText(Message, "%exceptMsg%", std::string(Request.Message) + ".", true, false);
    while (!Message.empty() && (Message.back() == '\n' || Message.back() == '\r'))
        Message.pop_back();
    AppendXText(Message, Display.NormalFont(), 0, Text);

    // Whether the window manager may offer a close: the count of close and usable continue
    // captions, minus one when restart has no caption, must be at most 0. For example, close with
    // restart gives 1 (no close offered); close alone gives 1 - 1 = 0 (offered).
    HasSystemMenu = static_cast<int>(HasCaption(eaCloseApplication)) +
                        static_cast<int>(HasCaption(eaContinueApplication) && Request.CanContinue) -
                        static_cast<int>(!HasCaption(eaRestartApplication)) <=
                    0;
    CreateWindow();

    // The countdown: the button of a due automatic rule, else "continue" when it is the automatic choice.
    if (Settings.AnimatedButtons && Settings.AutoButtonDelay > 0) {
        // Checked on Buttons, not captions, because the layout may make no button for a caption;
        // Counting stays -1 when no button qualifies.
        if (Due(Settings.AutoClose) && Buttons[eaCloseApplication])
            Counting = eaCloseApplication;
        else if (Due(Settings.AutoRestart) && Buttons[eaRestartApplication])
            Counting = eaRestartApplication;
        else if (Settings.AutoContinue && Request.CanContinue && Buttons[eaContinueApplication])
            Counting = eaContinueApplication;
        if (Counting >= 0) {
            CountdownStart = TClock::now();
            CountdownRunning = true;
        }
    }
}

// The box is unregistered first so the display no longer routes events to it. The child buttons
// and report view go before the top-level window they live in.
TExceptionBox::~TExceptionBox() {
    Display().Unregister(*this);
    ReportView.reset();
    for (auto& Button : Buttons)
        Button.reset();
    ::Display* Dpy = Display().Dpy();
    if (GlyphImage != nullptr) {
        GlyphImage->data = nullptr; // ours, not the library's to free
        XDestroyImage(GlyphImage);
    }
    XFreePixmap(Dpy, Canvas);
    XFreeGC(Dpy, Gc);
    XDestroyWindow(Dpy, TopLevel);
    XFlush(Dpy);
}

// Creates the window from the layout. Every object HandleEvent and the painters use is built
// before Register makes the box receive events.
void TExceptionBox::CreateWindow() {
    TKroXDisplay& D = Display();
    ::Display* Dpy = D.Dpy();
    XFontStruct* Font = D.NormalFont();
    const int LineHeight = Font->ascent + Font->descent;

    TBoxLayoutInput Input;
    // Captions are measured on at most their first 30 characters.
    for (int Action = 0; Action < 7; ++Action) {
        if (Settings.ButtonCaptions[Action].Empty())
            continue;
        std::vector<XChar2b> Caption;
        AppendXText(Settings.ButtonCaptions[Action].View(), Font, 0, Caption);
        Input.CaptionWidths[Action] = XTextWidthOf(Font, Caption.data(), std::min<std::size_t>(Caption.size(), 30));
    }
    Input.ShowReportAtOnce = Settings.ShowReportAtOnce;
    // The message may be of any length: beyond what fits on the screen it is cut (the report holds it whole).
    const int MaxTextHeight = std::max(3 * LineHeight, D.ScreenHeight() - ScreenReserve - 3 * ButtonRowStep - 411);
    // The layout calls this with a wrap width and gets the widest line and the text height. It
    // also stores the wrapped lines in TextLines and, when too many, cuts them to what
    // MaxTextHeight allows (at least three lines).
    Input.MeasureText = [&](int WrapWidth) -> std::array<int, 2> {
        int Widest = 0;
        TextLines = WrapXText(Font, Text, WrapWidth, Widest);
        const std::size_t MaxLines = static_cast<std::size_t>(std::max(1, MaxTextHeight / LineHeight));
        if (TextLines.size() > MaxLines) {
            TextLines.resize(MaxLines);
            // The last line shown ends in "..." to say that more follows.
            TXTextLine& Last = TextLines.back();
            const XChar2b Dot{0, '.'};
            const int DotsWidth = 3 * XTextWidth16(Font, &Dot, 1);
            // Characters are taken off the last line until it and three dots fit the wrap width;
            // the dots are then inserted into Text itself, after what stays of that line.
            while (Last.Length > 0 && XTextWidthOf(Font, Text.data() + Last.Start, Last.Length) + DotsWidth > WrapWidth)
                --Last.Length;
            const std::size_t At = Last.Start + Last.Length;
            Text.insert(Text.begin() + static_cast<std::ptrdiff_t>(At), 3, Dot);
            Last.Length += 3;
        }
        return {Widest, static_cast<int>(TextLines.size()) * LineHeight};
    };
    Layout = ComputeBoxLayout(Input);

    const int ScreenW = D.ScreenWidth(), ScreenH = D.ScreenHeight();
    // Centred on the wider of the small box and the report box, so a box that ShowReport widens
    // later still lies on the screen. It is centred vertically on the full height for the same
    // reason; both are kept at 0 or more.
    const int X = std::max(0, (ScreenW - std::max(Layout.ClientWidth, ReportBoxWidth)) / 2);
    const int Y = std::max(0, (ScreenH - Layout.FullHeight) / 2);
    const int Height = Settings.ShowReportAtOnce ? Layout.FullHeight : Layout.SmallHeight;
    ReportShown = Settings.ShowReportAtOnce;

    XSetWindowAttributes Attributes{};
    Attributes.background_pixel = D.Pixel(KroColors::ButtonFace);
    Attributes.event_mask = KeyPressMask | ExposureMask | StructureNotifyMask | FocusChangeMask;
    Attributes.cursor = D.ArrowCursor();
    TopLevel =
        XCreateWindow(Dpy, D.Root(), X, Y, static_cast<unsigned>(Layout.ClientWidth), static_cast<unsigned>(Height), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask | CWCursor, &Attributes);

    std::string Title(Settings.BoxTitle.View());
    ReplaceSubText(Title, "%appname%", ProgramFileName(), true, false);
    D.SetTitle(TopLevel, Title);
    std::string Name = ProgramFileName();
    char ClassName[] = "KroExceptWndClass";
    XClassHint ClassHint{Name.data(), ClassName};
    XSetClassHint(Dpy, TopLevel, &ClassHint);
    XWMHints WmHints{};
    WmHints.flags = InputHint | StateHint;
    WmHints.input = True;
    WmHints.initial_state = NormalState;
    XSetWMHints(Dpy, TopLevel, &WmHints);
    XSizeHints SizeHints{};
    // Minimum and maximum are equal, so the window manager offers no resizing; ShowReport writes
    // new hints when the size changes.
    SizeHints.flags = USPosition | PPosition | PMinSize | PMaxSize | PWinGravity;
    SizeHints.x = X;
    SizeHints.y = Y;
    SizeHints.min_width = SizeHints.max_width = Layout.ClientWidth;
    SizeHints.min_height = SizeHints.max_height = Height;
    SizeHints.win_gravity = NorthWestGravity;
    XSetWMNormalHints(Dpy, TopLevel, &SizeHints);
    // Asking for WM_DELETE_WINDOW makes the window manager's close arrive as a ClientMessage,
    // which HandleEvent hands to CloseMessage, instead of killing the connection.
    Atom Protocols[] = {D.Atoms().WmDeleteWindow};
    XSetWMProtocols(Dpy, TopLevel, Protocols, 1);
    const Atom Type = D.Atoms().NetWmWindowTypeDialog;
    XChangeProperty(Dpy, TopLevel, D.Atoms().NetWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&Type), 1);
    const Atom StateAbove = D.Atoms().NetWmStateAbove;
    XChangeProperty(Dpy, TopLevel, D.Atoms().NetWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&StateAbove), 1);
    // Without a system menu the window manager offers no close either: the box ends only through its buttons.
    TMotifHints Motif{3, HasSystemMenu ? 4ul | 32ul : 4ul, HasSystemMenu ? 2ul | 8ul | 16ul : 2ul | 8ul, 0, 0};
    XChangeProperty(Dpy, TopLevel, D.Atoms().MotifWmHints, D.Atoms().MotifWmHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&Motif), 5);

    Gc = XCreateGC(Dpy, TopLevel, 0, nullptr);
    XSetFont(Dpy, Gc, Font->fid);
    int Widest = 1;
    for (const TBoxRect& Rect : Layout.Buttons)
        Widest = std::max(Widest, Rect.Width);
    // One off-screen pixmap as wide as the widest button and as high as a button; the buttons draw
    // into it when they paint.
    Canvas =
        XCreatePixmap(Dpy, TopLevel, static_cast<unsigned>(Widest), ButtonHeight, static_cast<unsigned>(D.Depth()));
    // The image draws from the box's own GlyphPixels; the destructor takes that buffer back from
    // it before XDestroyImage.
    GlyphImage = XCreateImage(Dpy, DefaultVisual(Dpy, D.Screen()), static_cast<unsigned>(D.Depth()), ZPixmap, 0,
                              reinterpret_cast<char*>(GlyphPixels.data()), GlyphSize, GlyphSize, 32, 0);

    // Continue is shown disabled, with its own action code and glyph, only when restart or close
    // is there to end the box. Otherwise it stays usable and Command turns it into close.
    const bool CantContinue = !Request.CanContinue && (Layout.Buttons[eaRestartApplication].Width > 0 ||
                                                       Layout.Buttons[eaCloseApplication].Width > 0);
    for (int Action = 0; Action < 7; ++Action) {
        if (Layout.Buttons[Action].Width <= 0)
            continue;
        const bool Disabled = Action == eaContinueApplication && CantContinue;
        Buttons[Action] = std::make_unique<TBoxButton>(
            D, TopLevel, Layout.Buttons[Action], Disabled ? eaCantContinue : Action,
            Disabled ? CantContinueGlyph : Action, Settings.ButtonCaptions[Action].View(), !Disabled);
    }
    if (Layout.CarriesReport) {
        ReportView = std::make_unique<TReportView>(D, TopLevel, Layout.Report.X, Layout.Report.Y, Layout.Report.Width,
                                                   Layout.Report.Height, Request.Report);
        // With AutoClipboard the whole report is put on the clipboard as soon as the box carries
        // it.
        if (Settings.AutoClipboard) {
            DisplayClipboard(D).Own(Request.Report);
            SetActiveClipboard(&DisplayClipboard(D));
        }
    }

    // FocusedButton is an action code, and an action's button sits at the index of the same code.
    DefaultButton = ButtonOf(Settings.FocusedButton);
    if (DefaultButton < 0 || !Buttons[DefaultButton]->Enabled()) {
        // The default names no usable button: the first one that is takes the focus, so the keys work at once.
        DefaultButton = -1;
        for (int I = 0; I < 7 && DefaultButton < 0; ++I)
            if (Buttons[I] && Buttons[I]->Enabled())
                DefaultButton = I;
    }
    // With no usable button the report takes the focus if it shows, else nothing has it (-1).
    Focus = DefaultButton >= 0 ? DefaultButton : ReportView && ReportShown ? ReportFocus : -1;
    if (Focus == ReportFocus)
        ReportView->SetFocused(true);
    // The keyboard map is read now, not at the first key press while the box shows.
    XKeysymToKeycode(Dpy, XK_Escape);
    D.Register(*this);
}

// Maps an action to its button index, or -1 when out of range or removed.
int TExceptionBox::ButtonOf(int Action) const noexcept {
    return Action >= 0 && Action < 7 && Buttons[Action] ? Action : -1;
}

// Finds which button owns an X window, for routing events; -1 for none.
int TExceptionBox::ButtonAt(Window Handle) const noexcept {
    for (int I = 0; I < 7; ++I)
        if (Buttons[I] && Buttons[I]->Handle() == Handle)
            return I;
    return -1;
}

// The flag is stored before the wake, so the loop in Run sees it when it takes that wake. Only the
// atomic store and the display's wake are used, with no lock.
void TExceptionBox::RequestClose() noexcept {
    CloseRequested.store(true);
    Display().Wake();
}

// Returns the action that ended the box, or ExceptBoxNotShown through DefaultExit.
std::int32_t TExceptionBox::Run() {
    ::Display* Dpy = Display().Dpy();
    XBell(Dpy, 0);
    XMapRaised(Dpy, TopLevel);
    XFlush(Dpy);
    // The top-level window's id serves as the box id that CloseExceptionBox is later given.
    if (Request.Frozen && Services.PostFrozenProbe != nullptr)
        Services.PostFrozenProbe(static_cast<std::uintptr_t>(TopLevel));
    while (!Ended) {
        // A lost display can bring no more input, so the box ends as its default button would.
        if (Display().Broken()) {
            End(DefaultExit());
            break;
        }
        // While the countdown runs the pump returns at least every 10 ms so the bar can move;
        // otherwise it waits for events alone.
        Display().Pump(CountdownRunning ? 10 : -1);
        // A close request ends the box as "continue".
        if (Display().TakeWake() && CloseRequested.load()) {
            End(eaContinueApplication);
            break;
        }
        if (CountdownRunning)
            Tick();
    }
    return Result;
}

std::int32_t TExceptionBox::DefaultExit() const noexcept {
    if (DefaultButton == eaContinueApplication || DefaultButton == eaRestartApplication ||
        DefaultButton == eaCloseApplication)
        return DefaultButton;
    // Nobody chose and no action is the default: the box ends as one that could not be shown, and the reporter
    // decides as it does without a display.
    return ExceptBoxNotShown;
}

// Only marks the end; the loop in Run stops when the current event's handling returns.
void TExceptionBox::End(std::int32_t Action) noexcept {
    Ended = true;
    Result = Action;
}

// Flushes first so the frame just drawn reaches the server before the pause. An interrupted
// nanosleep goes on with the time left. Callers pass 10 or 50 ms.
void TExceptionBox::Sleep(int Milliseconds) {
    XFlush(Display().Dpy());
    timespec Delay{0, static_cast<long>(Milliseconds) * 1000000L};
    while (nanosleep(&Delay, &Delay) != 0) {
    }
}

// Returns true for events of the box's own windows, false for any other window.
bool TExceptionBox::HandleEvent(XEvent& Event) {
    const Window Target = Event.xany.window;
    TKroXDisplay& D = Display();
    if (Target == TopLevel) {
        switch (Event.type) {
        case Expose:
            // Of a run of Expose events, only the last (count 0) repaints, once for the whole run.
            if (Event.xexpose.count == 0)
                PaintBox();
            break;
        case MapNotify:
            if (!Mapped) {
                Mapped = true;
                // Bring the box to the front with the keyboard: through the window manager when one runs, and
                // directly for a display without one.
                XEvent Activate{};
                Activate.xclient.type = ClientMessage;
                Activate.xclient.window = TopLevel;
                Activate.xclient.message_type = D.Atoms().NetActiveWindow;
                Activate.xclient.format = 32;
                Activate.xclient.data.l[0] = 1;
                XSendEvent(D.Dpy(), D.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &Activate);
                XSetInputFocus(D.Dpy(), TopLevel, RevertToParent, CurrentTime);
            }
            break;
        case KeyPress:
            if (IsInputEnabled())
                KeyPressed(Event.xkey);
            break;
        case ClientMessage:
            if (Event.xclient.message_type == D.Atoms().WmProtocols &&
                static_cast<Atom>(Event.xclient.data.l[0]) == D.Atoms().WmDeleteWindow && IsInputEnabled())
                CloseMessage();
            break;
        default:
            break;
        }
        return true;
    }
    if (const int Index = ButtonAt(Target); Index >= 0) {
        switch (Event.type) {
        case Expose:
            if (Event.xexpose.count == 0)
                PaintButton(Index);
            break;
        case ButtonPress:
            if (Event.xbutton.button == Button1 && IsInputEnabled() && Buttons[Index]->Enabled()) {
                Pressed = Index;
                SetFocus(Index, true);
            }
            break;
        case ButtonRelease:
            // A click counts only when release follows a press on the same button and the pointer
            // is still inside it. The coordinates are relative to the button's window, so dragging
            // off cancels it.
            if (Event.xbutton.button == Button1 && Pressed == Index) {
                Pressed = -1;
                const TBoxRect& Bounds = Buttons[Index]->Bounds();
                if (Event.xbutton.x >= 0 && Event.xbutton.y >= 0 && Event.xbutton.x < Bounds.Width &&
                    Event.xbutton.y < Bounds.Height && IsInputEnabled())
                    Command(Index);
            }
            break;
        default:
            break;
        }
        return true;
    }
    if (ReportView && Target == ReportView->Handle()) {
        // Pointer presses and motion are dropped while input is off; other events, such as
        // exposure, still reach the report view.
        if (Event.type == ButtonPress || Event.type == MotionNotify) {
            if (!IsInputEnabled())
                return true;
            if (Event.type == ButtonPress && Event.xbutton.button == Button1 && ReportShown)
                SetFocus(ReportFocus, true);
        }
        return ReportView->HandleEvent(Event);
    }
    return false;
}

void TExceptionBox::KeyPressed(XKeyEvent& Key) {
    // Index 0 gives the unshifted symbol, so Shift+Tab arrives as XK_Tab with the shift bit or, on
    // some keymaps, as XK_ISO_Left_Tab; both move back.
    const KeySym Symbol = XLookupKeysym(&Key, 0);
    const bool Shift = (Key.state & ShiftMask) != 0;
    const bool Control = (Key.state & ControlMask) != 0;
    switch (Symbol) {
    case XK_Escape:
        // Escape acts like the window manager's close and does nothing when the box has no system
        // menu.
        CloseMessage();
        return;
    case XK_Tab:
    case XK_ISO_Left_Tab:
        MoveFocus(Shift || Symbol == XK_ISO_Left_Tab ? -1 : 1);
        return;
    default:
        break;
    }
    if (Focus == ReportFocus && ReportView) {
        // Ctrl+C or Ctrl+Insert copies the whole report, not a selection.
        if (Control && (Symbol == XK_c || Symbol == XK_Insert)) {
            DisplayClipboard(Display()).Own(Request.Report);
            SetActiveClipboard(&DisplayClipboard(Display()));
            return;
        }
        if (ReportView->HandleKey(Symbol, Key.state))
            return;
        // Return or Enter that the report view does not use presses the default button.
        if ((Symbol == XK_Return || Symbol == XK_KP_Enter) && DefaultButton >= 0)
            Command(DefaultButton);
        return;
    }
    switch (Symbol) {
    case XK_Left:
    case XK_Up:
    case XK_KP_Left:
    case XK_KP_Up:
        MoveFocus(-1);
        break;
    case XK_Right:
    case XK_Down:
    case XK_KP_Right:
    case XK_KP_Down:
        MoveFocus(1);
        break;
    case XK_Return:
    case XK_KP_Enter:
    case XK_space:
        // Return, Enter or space presses the focused button, or the default one when nothing holds
        // the focus.
        if (Focus >= 0 && Focus < 7)
            Command(Focus);
        else if (DefaultButton >= 0)
            Command(DefaultButton);
        break;
    default:
        break;
    }
}

// Moves through the enabled buttons and the shown report, wrapping at both ends. For example, with
// buttons 1, 3 and 5 and the focus on 5, forward gives (2+1+3)%3 = 0, which is button 1. With no
// current focus, forward goes to the first entry and back to the last.
void TExceptionBox::MoveFocus(int Direction) {
    // The focus order: the buttons as they were made, then the report when it shows (a hidden report never takes it).
    int Order[8];
    int Count = 0, Current = -1;
    for (int I = 0; I < 7; ++I)
        if (Buttons[I] && Buttons[I]->Enabled()) {
            if (I == Focus)
                Current = Count;
            Order[Count++] = I;
        }
    if (ReportView && ReportShown) {
        if (Focus == ReportFocus)
            Current = Count;
        Order[Count++] = ReportFocus;
    }
    if (Count == 0)
        return;
    const int Next = Current < 0 ? (Direction > 0 ? 0 : Count - 1) : (Current + Direction + Count) % Count;
    SetFocus(Order[Next], true);
}

void TExceptionBox::NormalLook(std::uint32_t& Face, std::uint32_t& TextColor) const noexcept {
    // At depths of 15 bits or more the face is lightened by 0x10 per channel.
    Face = Display().Depth() >= 15 ? KroColors::ButtonFace + 0x101010 : KroColors::ButtonFace;
    TextColor = KroColors::ButtonText;
}

void TExceptionBox::PaintButton(int Index, std::uint32_t Face, std::uint32_t TextColor) {
    if (Index < 0 || Index >= 7 || !Buttons[Index])
        return;
    // The bar is drawn only on the counting button while the countdown runs; -1 draws none.
    const int Bar = Index == Counting && CountdownRunning ? BarPosition() : -1;
    Buttons[Index]->Paint(Canvas, Gc, GlyphImage, Face, TextColor, Bar);
}

void TExceptionBox::PaintButton(int Index) {
    if (Index < 0 || Index >= 7 || !Buttons[Index])
        return;
    std::uint32_t Face, TextColor;
    NormalLook(Face, TextColor);
    // A disabled button always keeps the normal colors.
    if (Buttons[Index]->Enabled() && (Index == Focus || (Index == Counting && CountdownRunning))) {
        Face = FocusedFace;
        TextColor = FocusedText;
    }
    PaintButton(Index, Face, TextColor);
}

void TExceptionBox::PaintBox() {
    ::Display* Dpy = Display().Dpy();
    XFontStruct* Font = Display().NormalFont();
    const int LineHeight = Font->ascent + Font->descent;
    XSetForeground(Dpy, Gc, Display().Pixel(KroColors::ButtonText));
    // Each wrapped line is drawn with its baseline one ascent below the top of its row.
    for (std::size_t I = 0; I < TextLines.size(); ++I)
        XDrawString16(Dpy, TopLevel, Gc, Layout.Text.X, Layout.Text.Y + static_cast<int>(I) * LineHeight + Font->ascent,
                      Text.data() + TextLines[I].Start, static_cast<int>(TextLines[I].Length));
    if (Layout.CarriesReport) {
        // An etched frame round the report: a shadow line outside, a light line inside.
        const TBoxRect& Shadow = Layout.LightFrame;
        const TBoxRect& Light = Layout.ShadowFrame;
        XSetForeground(Dpy, Gc, Display().Pixel(KroColors::ButtonShadow));
        // XDrawRectangle covers Width+1 by Height+1 pixels, hence the - 1.
        XDrawRectangle(Dpy, TopLevel, Gc, Shadow.X, Shadow.Y, static_cast<unsigned>(Shadow.Width - 1),
                       static_cast<unsigned>(Shadow.Height - 1));
        XSetForeground(Dpy, Gc, Display().Pixel(KroColors::ButtonHighlight));
        XDrawRectangle(Dpy, TopLevel, Gc, Light.X, Light.Y, static_cast<unsigned>(Light.Width - 1),
                       static_cast<unsigned>(Light.Height - 1));
    }
}

// Eight frames, Step 7 down to 0, 10 ms apart, blocking for about 80 ms. The last frame, Step 0,
// is exactly the target colors.
void TExceptionBox::Animate(int Index, std::uint32_t FromFace, std::uint32_t FromText, std::uint32_t ToFace,
                            std::uint32_t ToText) {
    for (int Step = 7; Step >= 0; --Step) {
        PaintButton(Index, Blend8(FromFace, ToFace, Step), Blend8(FromText, ToText, Step));
        Sleep(10);
    }
    // Command reads this to skip a press animation that would follow another too closely.
    LastAnimation = TClock::now();
}

// Any change of focus stops the countdown, so the user's first move cancels the automatic action.
// The old holder fades to normal and the new one to focused, one after the other.
void TExceptionBox::SetFocus(int NewFocus, bool Animated) {
    if (NewFocus == Focus)
        return;
    const int Old = Focus;
    Focus = NewFocus;
    StopCountdown();
    std::uint32_t Face, TextColor;
    NormalLook(Face, TextColor);
    const bool Animate = Animated && Settings.AnimatedButtons;
    if (Old >= 0 && Old < 7) {
        if (Animate)
            this->Animate(Old, FocusedFace, FocusedText, Face, TextColor);
        else
            PaintButton(Old);
    } else if (Old == ReportFocus && ReportView) {
        ReportView->SetFocused(false);
    }
    if (NewFocus >= 0 && NewFocus < 7) {
        if (Animate)
            this->Animate(NewFocus, Face, TextColor, FocusedFace, FocusedText);
        else
            PaintButton(NewFocus);
    } else if (NewFocus == ReportFocus && ReportView) {
        ReportView->SetFocused(true);
    }
}

void TExceptionBox::StopCountdown() {
    if (!CountdownRunning)
        return;
    CountdownRunning = false;
    BarPos = -1;
    // Repaints without the bar and, unless the button has the focus, in normal colors.
    PaintButton(Counting);
}

// AutoButtonDelay is in seconds: elapsed ms times the button width over Delay*1000, rounded to
// nearest. For example, Delay 10 and width 100 give 50 after 5000 ms and 101 from 10050 ms. The
// result is capped at Width+1.
int TExceptionBox::BarPosition() const noexcept {
    if (Counting < 0 || !Buttons[Counting] || Settings.AutoButtonDelay <= 0)
        return -1;
    const std::int64_t Elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - CountdownStart).count();
    const std::int64_t Delay = Settings.AutoButtonDelay;
    const std::int64_t Position = (Elapsed * Buttons[Counting]->Width() + Delay * 500) / (Delay * 1000);
    return static_cast<int>(std::min<std::int64_t>(Position, Buttons[Counting]->Width() + 1));
}

void TExceptionBox::Tick() {
    const int Position = BarPosition();
    // Only a changed position repaints, so the 10 ms wake-ups do not redraw each time.
    if (Position < 0 || Position == BarPos)
        return;
    // Past the full width the time is up.
    if (Position > Buttons[Counting]->Width()) {
        Command(Counting); // the button presses itself
        return;
    }
    BarPos = Position;
    PaintButton(Counting);
}

void TExceptionBox::Command(int Index) {
    // Keys, clicks and the countdown all come through here; missing or disabled buttons do
    // nothing.
    if (Index < 0 || Index >= 7 || !Buttons[Index] || !Buttons[Index]->Enabled())
        return;
    StopCountdown();
    const int Action = Buttons[Index]->Action();
    ::Display* Dpy = Display().Dpy();
    if (Settings.AnimatedButtons) {
        std::uint32_t Face, TextColor;
        NormalLook(Face, TextColor);
        // Report actions may take a while, so the wait cursor shows (RunAction restores the
        // arrow), and the button flashes four times over 400 ms.
        if (Action == eaMailBugReport || Action == eaSaveBugReport || Action == eaPrintBugReport) {
            XDefineCursor(Dpy, TopLevel, Display().WaitCursor());
            for (int Flash = 0; Flash < 4; ++Flash) {
                PaintButton(Index, FocusedFace, FocusedText);
                Sleep(50);
                PaintButton(Index, Face, TextColor);
                Sleep(50);
            }
            PaintButton(Index);
        } else if (Action == eaShowBugReport || TClock::now() - LastAnimation > std::chrono::milliseconds(200)) {
            Animate(Index, FocusedFace, FocusedText, Face, TextColor);
            if (Index == Focus)
                Animate(Index, Face, TextColor, FocusedFace, FocusedText);
        }
    }
    // A continue that cannot continue (enabled only when no restart or close exists) ends as close
    // instead.
    RunAction(Action == eaContinueApplication && !Request.CanContinue ? eaCloseApplication : Action);
}

void TExceptionBox::RunAction(int Action) {
    // The handlers see every action first; their answer matters only for mail, save and print,
    // which then do nothing more here.
    const bool Handled = Services.FireActionHandlers != nullptr && Services.FireActionHandlers(Request, Action);
    ::Display* Dpy = Display().Dpy();
    switch (Action) {
    case eaShowBugReport:
        ShowReport();
        break;
    case eaContinueApplication:
    case eaRestartApplication:
    case eaCloseApplication:
        End(Action);
        break;
    case eaMailBugReport:
        if (!Handled && Services.SendBugReport != nullptr)
            Services.SendBugReport(Request.Report, this, false);
        XDefineCursor(Dpy, TopLevel, Display().ArrowCursor());
        break;
    case eaSaveBugReport:
        if (!Handled) {
            // A saved report removes the save button. The bell sounds half as loud on success as
            // on failure.
            const bool Saved = Services.SaveBugReport != nullptr && Services.SaveBugReport(Request.Report, this);
            if (Saved)
                RemoveButton(eaSaveBugReport);
            XBell(Dpy, Saved ? -50 : 0);
        }
        XDefineCursor(Dpy, TopLevel, Display().ArrowCursor());
        break;
    case eaPrintBugReport:
        if (!Handled) {
            const bool Printed = Services.PrintBugReport != nullptr && Services.PrintBugReport(Request.Report, this);
            XBell(Dpy, Printed ? -50 : 0);
        }
        XDefineCursor(Dpy, TopLevel, Display().ArrowCursor());
        break;
    default:
        break;
    }
    XFlush(Dpy);
}

// The window manager's close and Escape end the box: by restart when that button exists, by
// continue when there is no close button and the request can continue, else by close.
void TExceptionBox::CloseMessage() {
    if (!HasSystemMenu)
        return;
    if (Buttons[eaRestartApplication])
        RunAction(eaRestartApplication);
    else if (!Buttons[eaCloseApplication] && Request.CanContinue)
        RunAction(eaContinueApplication);
    else
        RunAction(eaCloseApplication);
}

void TExceptionBox::RemoveButton(int Index) {
    if (Index < 0 || Index >= 7 || !Buttons[Index])
        return;
    // Every index that names the button is cleared before it is destroyed, so nothing refers to it
    // afterwards.
    if (Counting == Index) {
        CountdownRunning = false;
        Counting = -1;
    }
    if (Pressed == Index)
        Pressed = -1;
    if (DefaultButton == Index)
        DefaultButton = -1;
    const bool HadFocus = Focus == Index;
    if (HadFocus)
        Focus = -1;
    Buttons[Index].reset();
    // The focus goes to the report if it shows, else to the first enabled button (MoveFocus from
    // no focus, forward).
    if (HadFocus) {
        if (ReportView && ReportShown)
            SetFocus(ReportFocus, false);
        else
            MoveFocus(1);
    }
}

void TExceptionBox::ShowReport() {
    if (!ReportView)
        return;
    TKroXDisplay& D = Display();
    if (Settings.AutoClipboard) {
        DisplayClipboard(D).Own(Request.Report);
        SetActiveClipboard(&DisplayClipboard(D));
    }
    // The box widens to at least the report width. Continue, restart and close move right by the
    // growth, to keep their place at the right edge. For example, width 400 and ReportBoxWidth 600
    // move them by 200.
    const int NewWidth = std::max(Layout.ClientWidth, ReportBoxWidth);
    const int Grown = NewWidth - Layout.ClientWidth;
    if (Grown > 0)
        for (const int Action : {eaContinueApplication, eaRestartApplication, eaCloseApplication})
            if (Buttons[Action])
                Buttons[Action]->MoveBy(Grown);
    Layout.ClientWidth = NewWidth;
    // Minimum and maximum are set to the new size so the window manager accepts the resize and
    // still allows no other.
    XSizeHints SizeHints{};
    SizeHints.flags = PMinSize | PMaxSize | PWinGravity;
    SizeHints.min_width = SizeHints.max_width = NewWidth;
    SizeHints.min_height = SizeHints.max_height = Layout.FullHeight;
    SizeHints.win_gravity = NorthWestGravity;
    XSetWMNormalHints(D.Dpy(), TopLevel, &SizeHints);
    XResizeWindow(D.Dpy(), TopLevel, static_cast<unsigned>(NewWidth), static_cast<unsigned>(Layout.FullHeight));
    ReportShown = true;
    RemoveButton(eaShowBugReport);
    // A zero width and height clear to the window's edges, and True makes the server send Expose
    // events, so the whole box is redrawn at its new size.
    XClearArea(D.Dpy(), TopLevel, 0, 0, 0, 0, True);
    XFlush(D.Dpy());
}
