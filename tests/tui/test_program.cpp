// The program: event queue, idle routine, modal dialogs, menus, status line and message boxes.
#include <functional>
#include <string>
#include <vector>

#include "tests/tui/AppFixture.h"

using namespace tui;
using kit::test::AppFixture;

namespace {

// TApplication handles none of these three commands, so choosing a menu item that carries one
// brings it to RecordingApp::handleEvent, where the tests can see it.
constexpr ushort cmOpen = 100;
constexpr ushort cmSave = 101;
constexpr ushort cmAbout = 102;

// An application with a menu bar that records the commands nobody handled and counts idle passes.
class RecordingApp : public TApplication {
public:
    // initMenuBar is static, so it passes as a plain function pointer and needs no finished
    // RecordingApp; the status line stays the stock one, which supplies Alt-X.
    RecordingApp() : TApplication(&TProgram::initStatusLine, &RecordingApp::initMenuBar) {}

    // Items added after a TSubMenu belong to it until the next TSubMenu: Open, Save, the separator
    // and Exit go under File, About under the second one. Tests rely on this order, on the hot
    // letters and on F3, so a change here shifts their expected rows and key counts.
    static TMenuBar* initMenuBar(TRect r) {
        // The rectangle is a copy, so cutting it to one row leaves the caller's own untouched.
        r.b.y = r.a.y + 1;
        return new TMenuBar(r, *new TSubMenu("~F~ile", kbAltF) +
                                   *new TMenuItem("~O~pen", cmOpen, kbF3, hcNoContext, "F3") +
                                   *new TMenuItem("~S~ave", cmSave, kbNoKey) + newLine() +
                                   *new TMenuItem("E~x~it", cmQuit, kbAltX, hcNoContext, "Alt+X") +
                                   *new TSubMenu("~Б~окс", kbNoKey) +
                                   *new TMenuItem("~A~bout", cmAbout, kbNoKey));
    }
    // The base class goes first, so only commands it left unhandled are recorded; cmQuit is used
    // up there and never appears in the list. Clearing the event marks it as taken.
    void handleEvent(TEvent& event) override {
        TApplication::handleEvent(event);
        if (event.what == evCommand) {
            commands.push_back(event.message.command);
            clearEvent(event);
        }
    }
    // The count goes up before the hook is called, so a hook that reads idles sees 1 on the first
    // pass. The loops of open menus and dialogs come through here too, which lets a hook inspect
    // the screen or push keys while one is running.
    void idle() override {
        TApplication::idle();
        ++idles;
        if (onIdle) onIdle();
    }

    // Kept in the order handled and not emptied between runs; a test that runs the program more
    // than once clears it first.
    std::vector<ushort> commands;
    int idles = 0;
    std::function<void()> onIdle;
};

class ProgramTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // Destroys the fixture's program before the new one is built. A plain assignment would
        // construct the second while the first still lived, and both would share the static
        // TProgram::menuBar and deskTop.
        app.reset();
        app = std::make_unique<RecordingApp>();
    }
    // The cast holds because SetUp, and the one test that rebuilds the program, put a RecordingApp
    // in app.
    RecordingApp& rec() { return static_cast<RecordingApp&>(*app); }
    // Runs the application until the input queue is used up, then quits it.
    void runInput() {
        // The hook fires when the loop is about to wait, that is, once the pushed input is used
        // up. It queues cmQuit through putEvent, so the run ends by the ordinary route and keys
        // pushed beforehand are handled first.
        terminal.onIdleWait = [this] {
            TEvent e = TEvent::command(cmQuit);
            app->putEvent(e);
        };
        app->run();
    }
};

}  // namespace

TEST_F(ProgramTest, StartsWithMenuBarDesktopAndStatusLine) {
    // No event loop has run yet, so the test flushes the drawing itself before it reads cells.
    TScreen::flush();
    EXPECT_EQ(text(0, 0, 16), "  File  Бокс    ");
    // The bar puts File in columns 2 to 5 and the second submenu in 8 to 11; the mouse tests below
    // aim at these columns.
    EXPECT_EQ(attr(2, 0), 0x74);  // hot letter
    EXPECT_EQ(attr(3, 0), 0x70);
    EXPECT_EQ(text(0, 1, 3), "░░░");
    EXPECT_EQ(attr(0, 1), 0x71);
    EXPECT_EQ(row(24).substr(0, 13), " Alt-X Exit  ");
    EXPECT_EQ(attr(1, 24), 0x74);
    EXPECT_EQ(attr(7, 24), 0x70);
}

TEST_F(ProgramTest, PutEventsComeFirstAndInOrder) {
    TEvent a = TEvent::command(cmOpen);
    TEvent b = TEvent::command(cmSave);
    app->putEvent(a);
    app->putEvent(b);
    // Pushed to the terminal, not to the program's queue, so it comes third. getEvent hands it
    // over still as a key; it turns into cmOpen only when the event is handled.
    terminal.pushKey(kbF3);
    TEvent e;
    app->getEvent(e);
    EXPECT_EQ(e.message.command, cmOpen);
    app->getEvent(e);
    EXPECT_EQ(e.message.command, cmSave);
    app->getEvent(e);
    EXPECT_EQ(e.what, evKeyDown);
    EXPECT_EQ(e.keyDown.keyCode, kbF3);
}

TEST_F(ProgramTest, IdleRunsAndTheLoopWaitsOneTickWhenNothingHappens) {
    // Waits are compared with an earlier reading, so only those made by the getEvent call under
    // test count.
    int waitsBefore = terminal.waits();
    TEvent e;
    app->getEvent(e);
    EXPECT_EQ(e.what, evNothing);
    EXPECT_EQ(rec().idles, 1);
    EXPECT_EQ(terminal.waits(), waitsBefore + 1);
    EXPECT_EQ(TProgram::eventTimeoutMs, 55);
    // An event put by the idle routine is taken without waiting.
    rec().onIdle = [&] {
        TEvent c = TEvent::command(cmAbout);
        app->putEvent(c);
        rec().onIdle = nullptr;
    };
    waitsBefore = terminal.waits();
    app->getEvent(e);
    EXPECT_EQ(e.message.command, cmAbout);
    EXPECT_EQ(terminal.waits(), waitsBefore);
}

TEST_F(ProgramTest, StatusLineKeysAndMenuHotKeysBecomeCommands) {
    terminal.pushKey(kbF3);    // menu item hot key
    terminal.pushKey(kbAltX);  // status line
    // Called directly, not through runInput, because Alt-X itself has to end the loop. The quit
    // command shows in endState and not in the recorded list.
    app->run();
    EXPECT_EQ(rec().commands, std::vector<ushort>{cmOpen});
    EXPECT_EQ(app->endState, cmQuit);
}

TEST_F(ProgramTest, MenuDropsDownOnAltLetterAndRunsTheChosenItem) {
    terminal.pushKey(kbAltF);
    bool checked = false;
    // The first idle pass comes only after Alt+F has been handled, when the menu's own loop has
    // run out of input, so the box is on screen. Down and Enter are pushed after the checks, which
    // therefore see Open still highlighted; the flag keeps later passes from repeating them.
    rec().onIdle = [&] {
        if (checked) return;
        checked = true;
        // The box under "File": frame, items with their key texts, separator line.
        EXPECT_EQ(text(0, 1, 17), " ┌─────────────┐ ");
        EXPECT_EQ(text(0, 2, 17), " │ Open     F3 │ ");
        EXPECT_EQ(text(0, 4, 17), " ├─────────────┤ ");
        EXPECT_EQ(text(0, 5, 17), " │ Exit  Alt+X │ ");
        EXPECT_EQ(attr(4, 2), 0x20);  // the highlighted item
        EXPECT_EQ(attr(3, 2), 0x24);  // and its hot letter
        EXPECT_EQ(attr(4, 3), 0x70);
        // The box with its blank margins fills columns 0 to 16, so column 17 is the first one of
        // its shadow.
        EXPECT_EQ(attr(17, 3), shadowAttr);
        EXPECT_EQ(attr(3, 0), 0x20);  // the bar shows the open submenu
        EXPECT_TRUE(TProgram::menuBar->isActive());
        terminal.pushKey(kbDown);
        terminal.pushKey(kbEnter);
    };
    runInput();
    EXPECT_EQ(rec().commands, std::vector<ushort>{cmSave});
    EXPECT_FALSE(TProgram::menuBar->isActive());
    // The box is gone and the desktop shows again.
    EXPECT_EQ(text(1, 2, 3), "░░░");
}

TEST_F(ProgramTest, EscClosesTheBoxAndTheBar) {
    terminal.pushKey(kbAltF);
    terminal.pushKey(kbEsc);
    terminal.pushKey(kbF3);  // reaches the application again: the menu is closed
    runInput();
    EXPECT_FALSE(TProgram::menuBar->isActive());
    EXPECT_EQ(rec().commands, std::vector<ushort>{cmOpen});
}

TEST_F(ProgramTest, ArrowsMoveBetweenSubmenusAndLettersChooseItems) {
    const struct {
        std::vector<TEvent> keys;
        std::vector<ushort> commands;
    } cases[] = {
        {{TEvent::key(kbF10), TEvent::key(kbDown), TEvent::key(kbEnter)}, {cmOpen}},
        {{TEvent::key(kbAltF), TEvent::key(kbRight), TEvent::key(kbEnter)}, {cmAbout}},
        {{TEvent::key(kbAltF), TEvent::key(keyCodeOf('s'), U's')}, {cmSave}},
        {{TEvent::key(0, U'б', kbAltShift), TEvent::key(keyCodeOf('a'), U'a')}, {cmAbout}},
        // The bar opens on the submenu used last.
        {{TEvent::key(kbF10), TEvent::key(kbDown), TEvent::key(kbEnter)}, {cmAbout}},
    };
    // The cases share one program on purpose: the fourth chooses from the second submenu, and that
    // is why F10, Down and Enter give cmAbout in the fifth but cmOpen in the first. Reordering
    // them changes the results.
    for (const auto& c : cases) {
        rec().commands.clear();
        for (const TEvent& k : c.keys) terminal.push(k);
        runInput();
        EXPECT_EQ(rec().commands, c.commands);
    }
}

// In the first case three Downs go from Open to Save, over the separator to Exit, and round to
// Open. In the second, End lands on Exit and Up passes the separator to Save.
TEST_F(ProgramTest, EachKindOfKeyInAnOpenMenu) {
    // File's box: Open, Save, a separator line, Exit. Each case starts from a new program, so no
    // menu remembers the item used last.
    const struct {
        const char* what;
        std::vector<TEvent> keys;
        std::vector<ushort> commands;
    } cases[] = {
        {"Down skips the separator and wraps",
         {TEvent::key(kbAltF), TEvent::key(kbDown), TEvent::key(kbDown), TEvent::key(kbDown),
          TEvent::key(kbEnter)},
         {cmOpen}},
        {"End takes the last item, Up skips the separator",
         {TEvent::key(kbAltF), TEvent::key(kbEnd), TEvent::key(kbUp), TEvent::key(kbEnter)},
         {cmSave}},
        {"Home takes the first item",
         {TEvent::key(kbAltF), TEvent::key(kbDown), TEvent::key(kbHome), TEvent::key(kbEnter)},
         {cmOpen}},
        {"Ctrl+X is Down",
         {TEvent::key(kbAltF), TEvent::key(kbCtrlX), TEvent::key(kbEnter)},
         {cmSave}},
        {"Left in a box wraps the bar to its last submenu",
         {TEvent::key(kbAltF), TEvent::key(kbLeft), TEvent::key(kbEnter)},
         {cmAbout}},
        {"Alt and another submenu's letter opens that submenu",
         {TEvent::key(kbAltF), TEvent::key(0, U'б', kbAltShift), TEvent::key(kbEnter)},
         {cmAbout}},
        {"Alt and the open submenu's letter leaves the box as it is",
         {TEvent::key(kbAltF), TEvent::key(kbAltF), TEvent::key(kbDown), TEvent::key(kbEnter)},
         {cmSave}},
        {"the hot key of another submenu's item chooses it",
         {TEvent::key(0, U'б', kbAltShift), TEvent::key(kbF3)},
         {cmOpen}},
        {"a letter no item has does nothing",
         {TEvent::key(kbAltF), TEvent::key(keyCodeOf('q'), U'q'), TEvent::key(kbEnter)},
         {cmOpen}},
        {"Esc on the bar alone closes it",
         {TEvent::key(kbF10), TEvent::key(kbEsc), TEvent::key(kbF3)},
         {cmOpen}},
        {"Enter on the bar opens the box, Enter there chooses",
         {TEvent::key(kbF10), TEvent::key(kbEnter), TEvent::key(kbEnter)},
         {cmOpen}},
        {"Right on the bar moves to the next submenu",
         {TEvent::key(kbF10), TEvent::key(kbRight), TEvent::key(kbDown), TEvent::key(kbEnter)},
         {cmAbout}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        app.reset();
        app = std::make_unique<RecordingApp>();
        for (const TEvent& k : c.keys) terminal.push(k);
        runInput();
        EXPECT_EQ(rec().commands, c.commands);
        EXPECT_FALSE(TProgram::menuBar->isActive());
    }
}

TEST_F(ProgramTest, TheMouseOutsideTheMenusClosesThemAndADragFollowsTheBar) {
    terminal.pushKey(kbAltF);
    terminal.pushMouse(evMouseDown, 40, 12);  // on the desktop
    // The last argument is the buttons still held, so a release passes 0.
    terminal.pushMouse(evMouseUp, 40, 12, 0);
    terminal.pushKey(kbF3);
    runInput();
    EXPECT_EQ(rec().commands, std::vector<ushort>{cmOpen});
    EXPECT_FALSE(TProgram::menuBar->isActive());

    // Pressed on "File", dragged along the bar to "Бокс" and down its box, let go on "About".
    rec().commands.clear();
    // One press serves the whole drag: column 3 lies in File, column 9 in the next submenu, and
    // row 2 is the first item row of the dropped box. The release chooses, with no second click.
    terminal.pushMouse(evMouseDown, 3, 0);
    terminal.pushMouse(evMouseMove, 9, 0);
    terminal.pushMouse(evMouseMove, 10, 2);
    terminal.pushMouse(evMouseUp, 10, 2, 0);
    runInput();
    EXPECT_EQ(rec().commands, std::vector<ushort>{cmAbout});
}

TEST_F(ProgramTest, AMenuOfSeparatorLinesAloneTakesEveryKeyAndChoosesNothing) {
    // Every move skips separator lines; where nothing else is, the highlight stays put.
    TMenuItem& lines = newLine();
    lines.append(&newLine());
    TMenu menu(lines);
    auto* box = new TMenuBox(TRect(10, 5, 30, 9), &menu, nullptr);
    // Esc has to come last, since it is the key that ends the box's loop; Enter before it finds no
    // item to choose. The result 0 means no command.
    for (ushort k : {kbDown, kbUp, kbEnd, kbHome, kbRight, kbLeft, kbEnter, kbEsc})
        terminal.pushKey(k);
    TGroup* desk = TProgram::deskTop;
    EXPECT_EQ(desk->execView(box), 0);
    // execView leaves the box alive, and the box points at the local menu, so it is deleted before
    // that menu goes out of scope.
    delete box;
    EXPECT_TRUE(rec().commands.empty());
}

TEST_F(ProgramTest, AltXInAModalDialogEndsItAndEveryOneBelowAndQuits) {
    // A dialog run from a dialog; Alt-X on the status line while the inner one runs.
    std::vector<ushort> ended;
    rec().onIdle = [&] {
        rec().onIdle = nullptr;
        auto* outer = new TDialog(TRect(0, 0, 30, 8), "outer");
        // Set before the outer dialog starts, so this hook first fires in that dialog's loop and
        // the inner dialog runs nested in it.
        rec().onIdle = [&] {
            rec().onIdle = nullptr;
            terminal.pushKey(kbAltX);
            ended.push_back(app->executeDialog(new TDialog(TRect(2, 2, 20, 6), "inner")));
        };
        ended.push_back(app->executeDialog(outer));
    };
    app->run();
    EXPECT_EQ(ended, (std::vector<ushort>{cmQuit, cmQuit}));
    EXPECT_EQ(app->endState, cmQuit);
    EXPECT_EQ(TProgram::deskTop->subViews().size(), 1U);  // only the background is left
}

TEST_F(ProgramTest, AltXInAnOpenMenuQuits) {
    terminal.pushKey(kbAltF);
    terminal.pushKey(kbAltX);
    app->run();
    EXPECT_EQ(app->endState, cmQuit);
    EXPECT_FALSE(TProgram::menuBar->isActive());
}

TEST_F(ProgramTest, MouseOnTheMenuBarOpensTheBoxAndAClickChooses) {
    // A press and release on the bar leave the box open, unlike a drag. The second click is on row
    // 3: the frame is row 1, Open row 2 and Save row 3.
    terminal.pushMouse(evMouseDown, 3, 0);
    terminal.pushMouse(evMouseUp, 3, 0, 0);
    terminal.pushMouse(evMouseDown, 5, 3);
    terminal.pushMouse(evMouseUp, 5, 3, 0);
    runInput();
    EXPECT_EQ(rec().commands, std::vector<ushort>{cmSave});
}

namespace {

// A dialog with one input line, a default OK button and Cancel.
TDialog* inputDialog(TInputLine*& line) {
    auto* d = new TDialog(TRect(10, 5, 50, 15), "Ввод");
    line = new TInputLine(TRect(3, 2, 30, 3), 20);
    d->insert(line);
    d->insert(new TButton(TRect(3, 5, 13, 7), "O~K~", cmOK, bfDefault));
    d->insert(new TButton(TRect(15, 5, 25, 7), "Cancel", cmCancel, bfNormal));
    // Puts the focus on the input line. The tests type straight away and count on two Tabs to get
    // from there past OK to Cancel.
    d->selectNext(false);
    return d;
}

}  // namespace

TEST_F(ProgramTest, DialogsEndWithOkEnterOrCancelEsc) {
    const struct {
        std::vector<TEvent> keys;
        ushort result;
        const char* data;
    } cases[] = {
        {{TEvent::key(keyCodeOf('a'), U'a'), TEvent::key(0, U'Ж'), TEvent::key(kbEnter)},
         cmOK,
         "aЖ"},
        {{TEvent::key(keyCodeOf('a'), U'a'), TEvent::key(kbEsc)}, cmCancel, "old"},
        {{TEvent::key(kbAltK)}, cmOK, "old"},
        {{TEvent::key(kbTab), TEvent::key(kbTab), TEvent::key(kbSpace)}, cmCancel, "old"},
        {{TEvent::command(cmClose)}, cmCancel, "old"},
    };
    for (const auto& c : cases) {
        for (const TEvent& k : c.keys) terminal.push(k);
        TInputLine* line = nullptr;
        // 81 bytes hold 20 characters at UTF-8's maximum of four bytes each, plus the ending zero.
        // The buffer fills the line before the dialog runs, and typing replaces the whole "old",
        // giving "aЖ". It is written back only when the dialog is not cancelled, so Esc after
        // typing leaves "old".
        char data[81] = "old";
        const ushort r = app->executeDialog(inputDialog(line), data);
        EXPECT_EQ(r, c.result);
        EXPECT_STREQ(data, c.data);
    }
}

TEST_F(ProgramTest, ADialogThatIsNotValidKeepsRunning) {
    struct Picky : TDialog {
        Picky() : TDialog(TRect(0, 0, 30, 8), "p") {}
        bool valid(ushort command) override {
            // Only cmOK reaches the counter, as the test on the left fails first for other
            // commands. The first cmOK finds 0 and is refused, the second finds 1 and goes to the
            // base class.
            if (command == cmOK && refusals++ == 0) return false;
            return TDialog::valid(command);
        }
        int refusals = 0;
    };
    auto* d = new Picky;
    TEvent ok = TEvent::command(cmOK);
    terminal.push(ok);
    terminal.push(ok);
    EXPECT_EQ(app->executeDialog(d), cmOK);

    // A dialog that refuses cmValid is not run at all.
    struct Broken : TDialog {
        Broken() : TDialog(TRect(0, 0, 30, 8), "b") {}
        bool valid(ushort command) override { return command != cmValid; }
    };
    // No input is pushed for this dialog; the result has to come from the failed check and not
    // from a key.
    EXPECT_EQ(app->executeDialog(new Broken), cmCancel);
}

TEST_F(ProgramTest, MessageBoxesShowTitleTextAndButtons) {
    bool seen = false;
    // messageBox returns only when the box is closed, so its picture has to be checked from an
    // idle pass. The flag limits that to the first of the three boxes and proves afterwards that
    // the checks ran.
    rec().onIdle = [&] {
        if (seen) return;
        seen = true;
        // 40 × 9 centred on the desktop.
        EXPECT_EQ(text(20, 8, 40), "╔═[■]═══════════ Error ════════════════╗");
        // Adding " complete" to these 30 characters would take 39 columns, more than the 38 inside
        // the frame, so the text wraps before that word.
        EXPECT_EQ(text(23, 10, 34), "Not enough memory available to    ");
        EXPECT_NE(row(14).find("Yes"), std::string::npos);
        EXPECT_NE(row(14).find("Cancel"), std::string::npos);
        terminal.pushKey(kbTab);
        terminal.pushKey(kbEnter);  // the focus moved from Yes to No
    };
    const ushort r = messageBox("Not enough memory available to complete operation.",
                                mfError | mfYesButton | mfNoButton | mfCancelButton);
    EXPECT_TRUE(seen);
    EXPECT_EQ(r, cmNo);
    // Esc gives cmCancel even though this box has no Cancel button. The keys are pushed before the
    // call because the call does not return without them.
    terminal.pushKey(kbEsc);
    EXPECT_EQ(messageBox("x", mfInformation | mfOKButton), cmCancel);
    terminal.pushKey(kbEnter);
    EXPECT_EQ(messageBox("x", mfInformation | mfOKButton), cmOK);
}

TEST_F(ProgramTest, DrainingTheMouseKeepsTheKeysForTheEventLoop) {
    terminal.setMouse(true);
    terminal.pushMouse(evMouseDown, 1, 1);
    terminal.pushKey(kbF3);
    terminal.pushMouse(evMouseUp, 1, 1, 0);
    EXPECT_TRUE(TEventQueue::mousePresent());
    TEvent e;
    TEventQueue::getMouseEvent(e);
    EXPECT_EQ(e.what, evMouseDown);
    // The button state follows the events taken, not those queued: the release is already waiting,
    // yet the left button still counts as down.
    EXPECT_EQ(TEventQueue::mouseButtons(), mbLeftButton);
    TEventQueue::getMouseEvent(e);
    EXPECT_EQ(e.what, evMouseUp);
    EXPECT_EQ(TEventQueue::mouseButtons(), 0);
    // Only the key is left now, and asking for a mouse event reports nothing and leaves it in
    // place for getEvent.
    TEventQueue::getMouseEvent(e);
    EXPECT_EQ(e.what, evNothing);
    app->getEvent(e);
    EXPECT_EQ(e.what, evKeyDown);
    EXPECT_EQ(e.keyDown.keyCode, kbF3);
}

TEST_F(ProgramTest, TheCloseIconEndsAModalDialogAsCancel) {
    // Dialog at desktop (10, 5): its close icon is at screen columns 12 to 14 of row 6.
    terminal.pushMouse(evMouseDown, 13, 6);
    terminal.pushMouse(evMouseUp, 13, 6, 0);
    TInputLine* line = nullptr;
    EXPECT_EQ(app->executeDialog(inputDialog(line)), cmCancel);
}

TEST_F(ProgramTest, DisabledCommandsCannotBeChosenFromTheMenu) {
    TView::disableCommand(cmSave);
    app->idle();  // the menu follows the command set
    terminal.pushKey(kbAltF);
    // If this could choose Save, cmSave would be recorded. Instead the box stays open until Esc,
    // and F3 then gives the single cmOpen.
    terminal.pushKey(keyCodeOf('s'), U's');  // the hot letter of a disabled item
    terminal.pushKey(kbEsc);
    terminal.pushKey(kbF3);
    runInput();
    EXPECT_EQ(rec().commands, std::vector<ushort>{cmOpen});
    // The command was disabled through TView itself and not through this program, so the test puts
    // it back.
    TView::enableCommand(cmSave);
}

TEST_F(ProgramTest, CtrlF5MovesTheDialogWithTheArrows) {
    struct Probe : TDialog {
        Probe() : TDialog(TRect(10, 5, 40, 12), "p") {}
        void handleEvent(TEvent& e) override {
            TDialog::handleEvent(e);
            // Runs after the base class has dealt with the event. Command 300 is one that TDialog
            // leaves alone, and being queued behind the move's closing key it records where the
            // dialog ended up.
            if (e.what == evCommand && e.message.command == 300) place = origin;
        }
        TPoint place;
    };
    for (ushort end : {kbEnter, kbEsc}) {
        auto* d = new Probe;
        // From (10, 5), two Rights give column 12. Down gives row 6, and seven Ups would reach -1,
        // so the move has to stop at row 0.
        for (ushort k :
             {kbCtrlF5, kbRight, kbRight, kbDown, kbUp, kbUp, kbUp, kbUp, kbUp, kbUp, kbUp, end})
            terminal.pushKey(k);
        TEvent probe = TEvent::command(300);
        terminal.push(probe);
        TEvent ok = TEvent::command(cmOK);
        terminal.push(ok);
        TGroup* desk = TProgram::deskTop;
        // Inserted and run by hand because executeDialog would remove the dialog on return, and
        // its recorded place is read afterwards; destroy then disposes of it.
        desk->insert(d);
        desk->execView(d);
        // Moved two columns right and up to the desktop's top edge, or put back with Esc.
        EXPECT_EQ(d->place, end == kbEnter ? (TPoint{12, 0}) : (TPoint{10, 5}));
        desk->destroy(d);
    }
}

TEST_F(ProgramTest, EndedInputEndsAnOpenMenuAndThenTheProgram) {
    terminal.pushKey(kbAltF);
    terminal.endInput();
    // runInput would queue a quit command of its own; here the end of input alone has to stop both
    // loops.
    app->run();  // returns instead of waiting for keys that cannot come
    EXPECT_TRUE(rec().commands.empty());
    EXPECT_EQ(terminal.waits(), 0);
}

TEST_F(ProgramTest, EndedInputEndsNestedModalViewsInnermostFirst) {
    // A dialog runs from the idle routine, and a message box from the idle routine of the
    // dialog's loop; the input ends while the box is open.
    std::vector<std::string> ended;
    rec().onIdle = [&] {
        // The nested loops share one counter, so it tells the levels apart: pass 1 is the
        // program's own and opens the dialog, pass 2 comes from the dialog's loop and opens the
        // box. Later passes do nothing.
        const int pass = rec().idles;
        if (pass == 1) {
            auto* d = new TDialog(TRect(10, 5, 50, 15), "Dialog");
            const ushort r = app->executeDialog(d);
            ended.push_back("dialog " + std::to_string(r));
        } else if (pass == 2) {
            terminal.endInput();
            // Input has already ended when the box opens, so it returns cmCancel by itself. Each
            // result is stored only after its call returns, which puts the box before the dialog.
            const ushort r = messageBox("Box", mfInformation | mfOKButton);
            ended.push_back("box " + std::to_string(r));
        }
    };
    app->run();
    EXPECT_EQ(ended, (std::vector<std::string>{"box " + std::to_string(cmCancel),
                                               "dialog " + std::to_string(cmCancel)}));
}
