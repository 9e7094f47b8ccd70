#include "form1.h"

#include "aboutbox.h"
#include "accessible/accessiblefactory.h"
#include "accessible/accessiblesonglist.h"
#include "browser/dirlist.h"
#include "browser/dirscan.h"
#include "browser/drivelist.h"
#include "browser/filelist.h"
#include "browser/selectedpath.h"
#include "disk/disklane.h"
#include "fonts.h"
#include "player.h"
#include "songlist.h"
#include "tag.h"
#include "title.h"
#include "twips.h"
#include "widgets/captionclick.h"
#include "widgets/clickarea.h"
#include "widgets/focusframe.h"
#include "widgets/lateresizes.h"
#include "widgets/latin1validator.h"
#include "widgets/panelpicture.h"
#include "widgets/returnpress.h"
#include "widgets/slidecanvas.h"
#include "widgets/spinner.h"
#include "windowframe.h"

#include <QAccessible>
#include <QBackingStore>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleOption>
#include <QTimer>

#include <thread>

namespace {

const QColor LabelText(0xFF, 0xFF, 0x80);
const QColor CheckBoxGround(0x00, 0x40, 0x40);
const QColor SongListGround(0x00, 0x40, 0x00);
const QColor SongListText(0x80, 0xFF, 0x80);

// Designed client area and place on the screen, before start-up narrows and
// centres the window.
constexpr int DesignedLeft = 1140;
constexpr int DesignedTop = 1695;
constexpr int DesignedWidth = 10965;
constexpr int DesignedHeight = 4095;

constexpr int ClosedWidth = 5580;
constexpr int OpenWidth = 11070;
constexpr int SlideStep = 20;
// The last width of an opening (the widths stop short of OpenWidth).
constexpr int LastOpeningWidth = ClosedWidth + (OpenWidth - ClosedWidth - 1) / SlideStep * SlideStep;
// Milliseconds after the first paint before the first slide is prepared.
constexpr int SlidePreparationDelay = 50;

// How often, and how many times, the window looks for a window manager's
// frame after it shows: for ten seconds, since a manager on a loaded machine
// may announce its frame seconds late. A look is one property read.
constexpr int FrameLookInterval = 50; // milliseconds
constexpr int FrameLooks = 200;

const QString FilterEntry = QStringLiteral("*.SP? - SPC FILES");
const QString SongListFile = QStringLiteral("songs.txt");
const QString SongListDefault = QStringLiteral("..Songs.txt Not Found..\r\n");

// The first list view starts the accessibility bridge, which waits for the
// session bus: started first, the wait overlaps the font list. The program's
// own interfaces come before any control: a control's interface is made
// once, when it is first asked for or first sends an event.
void startAccessibilityBridge()
{
    installAccessibleInterfaces();
#if QT_CONFIG(accessibility)
    QAccessible::isActive();
#endif
}

template <typename W> W* place(W* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(twips::toPixels(left, top, width, height));
    return widget;
}

} // namespace

// ---- Building the window ----------------------------------------------------

// Start-up is quick because its slow steps overlap: the system's font list,
// the longest, is read on a thread of its own while the parts of the window
// that need no font are built, and the first font used waits for it.
Form1::Form1(QWidget* parent)
    : QWidget(parent)
{
    std::jthread fontList = startFontList();
    startAccessibilityBridge();
    setUpWindow();
    const DriveEntries drives = readDriveEntries();
    createBrowserLists();
    if (fontList.joinable())
        fontList.join();
    setFont(windowFont());

    // A line edit lays out its text in the application's font before it
    // takes the window's: while the controls are made the application's font
    // is the window's, so that no font is loaded for that first layout alone.
    const QFont applicationFont = QApplication::font();
    QApplication::setFont(font());
    createBrowserBoxes(drives);
    createEditorPanel();
    createLogo();
    createPlayerChoice();
    createSongList();
    setUpCaptions();
    nameControls();
    setUpKeyboard();
    connectHandlers();
    fitFixedTexts();
    QApplication::setFont(applicationFont);

    startUp();
}

// The window itself and its client area; none of it needs a font.
void Form1::setUpWindow()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Verrowin v1.2"));
    setWindowIcon(iconPicture());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint);
    m_artwork = loadArtwork(CheckBoxGround);
    // The window system's window, at the designed place and size (start-up
    // narrows and centres it); unmapped until the window is shown.
    setFixedSize(twips::toPixels(DesignedWidth), twips::toPixels(DesignedHeight));
    move(twips::toPixels(DesignedLeft), twips::toPixels(DesignedTop));
    winId();
    // The window's pointer is read from the pointer theme now, beside the
    // font list, rather than when the window first shows.
    setCursor(Qt::ArrowCursor);
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setGeometry(twips::toPixels(0, 0, DesignedWidth, DesignedHeight));
}

// The browser lists and their folder pictures need no font to be built; they
// take the window's font as it is set.
void Form1::createBrowserLists()
{
    DirList::loadFolderIcons();
    file1 = place(new FileList(m_client), "file1", 120, 120, 2775, 1590);
    Dir1 = place(new DirList(m_client), "Dir1", 3000, 120, 2295, 1605);
}

void Form1::createBrowserBoxes(const DriveEntries& drives)
{
    Combo1 = place(new QComboBox(m_client), "Combo1", 120, 1800, 2775, 315);
    Combo1->setEditable(false);
    Drive1 = place(new DriveList(drives, m_client), "Drive1", 3000, 1800, 2295, 315);
}

void Form1::createEditorPanel()
{
    Text1 = place(new QLineEdit(m_client), "Text1", 120, 2160, 2190, 285);
    Text1->setMaxLength(20); // what Save writes
    Text1->setValidator(new Latin1Validator(Text1));
    Label4 = placeLabel("Label4", QStringLiteral("VER"), 2400, 2160, 735, 255);
    Label4->hide();
    Command3 = place(new QPushButton(QStringLiteral("Save"), m_client), "Command3", 3120, 2280, 855, 375);
    Check4 = placeCheckBox("Check4", 4080, 2280);
    Label7 = placeLabel("Label7", QStringLiteral("Side Bar"), 4320, 2305, 1215, 255);

    Text7 = place(new QLineEdit(QStringLiteral("0"), m_client), "Text7", 120, 2520, 375, 375);
    Text7->setReadOnly(true);
    VScroll1 = place(new Spinner(m_client), "VScroll1", 480, 2520, 255, 375);
    VScroll1->setRange(-60, 0);
    VScroll1->setAccessibleName(QStringLiteral("Minutes"));
    Text8 = place(new QLineEdit(QStringLiteral("0"), m_client), "Text8", 840, 2520, 375, 375);
    Text8->setReadOnly(true);
    VScroll2 = place(new Spinner(m_client), "VScroll2", 1200, 2520, 255, 375);
    VScroll2->setRange(-59, 0);
    VScroll2->setAccessibleName(QStringLiteral("Seconds"));
    Check1 = placeCheckBox("Check1", 1560, 2520);
    Label3 = placeLabel("Label3", QStringLiteral("Song Fade Out"), 1800, 2530, 1215, 255);
    Label1 = placeLabel("Label1", QStringLiteral("Mins"), 120, 2925, 495, 255, true);
    Label2 = placeLabel("Label2", QStringLiteral("Seconds"), 840, 2925, 735, 255, true);
}

void Form1::createLogo()
{
    Image1 = place(new ClickArea(m_client), "Image1", 2280, 3000, 1575, 975);
    Image1->setToolTip(QStringLiteral("About Verrowin")); // the only way to the About box
}

void Form1::createPlayerChoice()
{
    Check2 = placeCheckBox("Check2", 120, 3360);
    Label5 = placeLabel("Label5", QStringLiteral("Play in Winamp"), 360, 3375, 1215, 255);
    Check3 = placeCheckBox("Check3", 120, 3600);
    Label6 = placeLabel("Label6", QStringLiteral("Play in ZD-spc"), 360, 3615, 1215, 255);
}

void Form1::createSongList()
{
    Text2 = place(new QPlainTextEdit(m_client), "Text2", 6240, 120, 3855, 3735);
    Text2->setReadOnly(true);
    Text2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Text2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text2->viewport()->setCursor(Qt::ArrowCursor);
    // Text2 takes its font once it is first seen or focused (loadSongListFont),
    // so that loading the font does not delay the window's first appearance.
    Text2->installEventFilter(this);
    QPalette palette = Text2->palette();
    palette.setColor(QPalette::Base, SongListGround);
    palette.setColor(QPalette::Text, SongListText);
    Text2->setPalette(palette);
    Text2->setPlainText(SongListDefault);
}

QLabel* Form1::placeLabel(
    const char* name, const QString& text, int left, int top, int width, int height, bool bold)
{
    auto* label = place(new QLabel(text, m_client), name, left, top, width, height);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, LabelText);
    label->setPalette(palette);
    if (bold)
        label->setFont(windowFont(true));
    return label;
}

QCheckBox* Form1::placeCheckBox(const char* name, int left, int top)
{
    auto* box = place(new QCheckBox(m_client), name, left, top, 230, 255);
    box->setAutoFillBackground(true);
    // A button fills from the Button role; the box's ground is its Window colour.
    box->setBackgroundRole(QPalette::Window);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, CheckBoxGround);
    box->setPalette(palette);
    return box;
}

std::array<std::pair<QCheckBox*, QLabel*>, 4> Form1::captionedBoxes() const
{
    return { { { Check1, Label3 }, { Check2, Label5 }, { Check3, Label6 }, { Check4, Label7 } } };
}

// The boxes have no caption of their own: the label beside each names it and
// takes clicks for it.
void Form1::setUpCaptions()
{
    for (auto [box, caption] : captionedBoxes()) {
        box->setAccessibleName(caption->text());
        new CaptionClick(caption, box);
    }
}

// What a screen reader calls each control. A caption on the window names
// the control it stands by, as its buddy, which also tells the reader that it
// labels it; the others get a name that says what they hold. Nothing here
// shows.
void Form1::nameControls()
{
    file1->setAccessibleName(QStringLiteral("Files"));
    Dir1->setAccessibleName(QStringLiteral("Folders"));
    Combo1->setAccessibleName(QStringLiteral("File type"));
    Drive1->setAccessibleName(QStringLiteral("Drive"));
    Text1->setAccessibleName(QStringLiteral("Title"));
    Text7->setAccessibleName(QStringLiteral("Minutes shown"));
    Text8->setAccessibleName(QStringLiteral("Seconds shown"));
    // "Mins" and "Seconds" stand under a box and its arrows together: they
    // label the arrows, the control that sets the count.
    Label1->setBuddy(VScroll1);
    Label2->setBuddy(VScroll2);
    for (auto [box, caption] : captionedBoxes())
        caption->setBuddy(box);
    Image1->setAccessibleName(QStringLiteral("About Verrowin"));
    Text2->setAccessibleName(QStringLiteral("Song list"));
}

void Form1::setUpKeyboard()
{
    // Tab runs through the browser, then the panel, with the logo (the way to
    // the About box) where it stands, between the side bar's box and the
    // player boxes; the read-only boxes are left out (a click still selects
    // their text).
    Text7->setFocusPolicy(Qt::ClickFocus);
    Text8->setFocusPolicy(Qt::ClickFocus);
    QWidget* order[] = { file1, Dir1, Combo1, Drive1, Text1, VScroll1, VScroll2, Check1, Command3, Check4,
        Image1, Check2, Check3, Text2 };
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    file1->setFocus();
    setSongListReachable(false); // the side bar starts closed

    // Return and the keypad's Enter press the focused button, as Space does;
    // the lists keep their own Return.
    new ReturnPress(Command3);
    for (auto [box, caption] : captionedBoxes())
        new ReturnPress(box);

    m_focusFrame = new FocusFrame(this);
    connect(qApp, &QApplication::focusChanged, m_focusFrame,
        [frame = m_focusFrame](QWidget*, QWidget* now) { frame->follow(now); });
}

void Form1::connectHandlers()
{
    connect(Drive1, &DriveList::driveChanged, this, &Form1::Drive1_Change);
    connect(Dir1, &DirList::pathChanged, this, &Form1::Dir1_Change);
    connect(Dir1, &DirList::reopened, this, &Form1::Dir1_Reopen);
    connect(file1, &FileList::pathChanged, this, &Form1::File1_PathChange);
    // A click on an entry of the list, or any other choice of one.
    connect(Combo1, &QComboBox::currentIndexChanged, this, &Form1::Combo1_Click);
    // A click on a file, or a move of the choice with the keys.
    connect(file1, &FileList::fileSelected, this, &Form1::File1_Click);
    // A double-click on a file.
    connect(file1, &FileList::fileActivated, this, &Form1::File1_DblClick);
    // The one key the list hands on: Return, or the keypad's Enter.
    connect(file1, &FileList::returnPressed, this, &Form1::File1_KeyDown);
    connect(VScroll1, &Spinner::valueChanged, this, &Form1::VScroll1_Change);
    connect(VScroll2, &Spinner::valueChanged, this, &Form1::VScroll2_Change);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(Check2, &QCheckBox::clicked, this, &Form1::Check2_Click);
    connect(Check3, &QCheckBox::clicked, this, &Form1::Check3_Click);
    connect(Check4, &QCheckBox::clicked, this, &Form1::Check4_Click);
    connect(Image1, &ClickArea::clicked, this, &Form1::Image1_Click);
}

void Form1::fitFixedTexts()
{
    // A control whose text fits keeps the font it has: setting even the same
    // font again sends it a font change, and a combo box builds its popup
    // list for that.
    const auto setFitted = [](QWidget* control, const QFont& fitted) {
        if (fitted != control->font())
            control->setFont(fitted);
    };
    for (QLabel* label : { Label1, Label2, Label3, Label4, Label5, Label6, Label7 })
        setFitted(label, fittedFont(label->font(), { label->text() }, label->contentsRect().size()));

    QStyleOptionButton button;
    button.initFrom(Command3);
    button.text = Command3->text();
    setFitted(Command3,
        fittedFont(Command3->font(), { Command3->text() },
            Command3->style()->subElementRect(QStyle::SE_PushButtonContents, &button, Command3).size()));

    // The style draws the entry one pixel in from each side of its field.
    QStyleOptionComboBox combo;
    combo.initFrom(Combo1);
    combo.editable = false;
    const QRect field
        = Combo1->style()->subControlRect(QStyle::CC_ComboBox, &combo, QStyle::SC_ComboBoxEditField, Combo1);
    setFitted(Combo1, fittedFont(Combo1->font(), { FilterEntry }, field.size() - QSize(2, 0)));
}

// The song list takes the focus only while the side bar shows it; a Tab
// never lands on a control outside the window.
void Form1::setSongListReachable(bool reachable)
{
    if (!reachable && (Text2->hasFocus() || focusWidget() == Text2))
        Check4->setFocus(Qt::OtherFocusReason);
    Text2->setFocusPolicy(reachable ? Qt::StrongFocus : Qt::NoFocus);
}

void Form1::startUp()
{
    // The song list lies in the start folder, which may be on a disk that
    // does not answer: it is read on a lane, and where it is not there in
    // time, the list shows its default text until it comes.
    auto* songListLane = new DiskLane(this);
    songListLane->post<std::optional<QString>>([] { return loadSongList(SongListFile); },
        [this](std::optional<QString>& songs) {
            if (songs)
                Text2->setPlainText(*songs);
        });
    songListLane->wait();
    setOuterWidth(ClosedWidth);
    centre();
    Combo1->addItem(FilterEntry); // the first entry is selected as it is added
    if (Combo1->currentIndex() != 0)
        Combo1->setCurrentIndex(0);
    Check2->setChecked(true);

    // The browser lists start at the current directory and its drive. They
    // take it once the pattern is set, so that the directory is read once for
    // both lists and with the filter (nothing is painted before the window
    // is shown, so no list is seen without it).
    const QByteArray here = workingDirectory();
    Drive1->setDriveOf(here);
    Dir1->setPath(here); // and so file1, through Dir1_Change
}

// ---- Outer geometry -------------------------------------------------------

// The outer size counts only a frame that is known (windowFrame): a window
// is never made smaller for a frame no window manager announced.
int Form1::outerWidth() const
{
    const QMargins frame = windowFrame(this);
    return twips::fromPixels(width() + frame.left() + frame.right());
}
int Form1::outerHeight() const
{
    const QMargins frame = windowFrame(this);
    return twips::fromPixels(height() + frame.top() + frame.bottom());
}

void Form1::setOuterWidth(int twipsWidth)
{
    setOuterWidth(twipsWidth, windowFrame(this));
}

void Form1::setOuterWidth(int twipsWidth, const QMargins& frame)
{
    setFixedSize(twips::toPixels(twipsWidth) - frame.left() - frame.right(), height());
}

int Form1::centredLeft() const
{
    const QRect screenArea = screen()->geometry();
    return screenArea.x() + twips::toPixels((twips::fromPixels(screenArea.width()) - outerWidth()) / 2);
}

void Form1::centre()
{
    const QRect screenArea = screen()->geometry();
    const int top = (twips::fromPixels(screenArea.height()) - outerHeight()) / 2;
    move(centredLeft(), screenArea.y() + twips::toPixels(top));
}

// A window manager adds its frame after the first show, which start-up could
// not count: the outer width and the centre are set again, once, as soon as
// the frame is known. Without a frame nothing changes.
void Form1::fitToFrame()
{
    // A slide ends the wait (Check4_Click), so the width here is always the closed one.
    // Qt places the window by its own idea of the frame (move), so the frame
    // counts once Qt's idea is the announced frame too.
    const QMargins frame = windowFrame(this);
    if (!m_awaitingFrame || !isVisible() || frame.isNull()
        || frameGeometry() != geometry().marginsAdded(frame))
        return;
    m_awaitingFrame = false;
    setOuterWidth(ClosedWidth);
    centre();
}

// ---- Painting and events ----------------------------------------------------

void Form1::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_frameLookTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    fitToFrame();
    if (!m_awaitingFrame || ++m_frameLookCount >= FrameLooks)
        m_frameLookTimer.stop();
}

bool Form1::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // The window has no maximise button; where a title bar that is not ours
    // has one anyway (Qt's own on Wayland), its click changes nothing.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized))
        setWindowState(windowState() & ~Qt::WindowMaximized);
    if (m_awaitingFrame) {
        switch (event->type()) {
        case QEvent::Show:
            // A window manager may put its frame around the window some
            // time after it shows, without moving or resizing it: look for
            // the frame for a little while.
            if (!m_frameLookTimer.isActive()) {
                m_frameLookCount = 0;
                m_frameLookTimer.start(FrameLookInterval, this);
            }
            break;
        case QEvent::Move:
        case QEvent::Resize:
            fitToFrame();
            break;
        default:
            break;
        }
    }
    return handled;
}

void Form1::paintEvent(QPaintEvent* event)
{
    if (m_slidePreparation == SlidePreparation::NotStarted) {
        // The window is on the screen: what the first slide needs is made
        // once the event loop has nothing else to do.
        m_slidePreparation = SlidePreparation::Waiting;
        QTimer::singleShot(SlidePreparationDelay, this, &Form1::prepareSlide);
    }
    QPainter painter(this);
    QRegion area = event->region();
    if (m_panelPicture && m_panelPicture->hasPicture()) // the picture covers the client area
        area -= m_client->geometry();
    paintArtwork(painter, area, m_artwork);
}

void Form1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (width() > Text2->x())
        loadSongListFont();
    // The song list shows only while the window's edge lies beyond its left
    // side; a screen reader is told when that changes.
    if (const bool showing = AccessibleSongList::isInsideItsWindow(Text2); showing != m_songListShowing) {
        m_songListShowing = showing;
#if QT_CONFIG(accessibility)
        QAccessibleEvent shown(Text2, showing ? QAccessible::ObjectShow : QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&shown);
#endif
    }
}

void Form1::loadSongListFont()
{
    if (m_songListFontLoaded)
        return;
    m_songListFontLoaded = true;
    Text2->setFont(songListFont());
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text2 && event->type() == QEvent::FocusIn)
        loadSongListFont();
    return QWidget::eventFilter(watched, event);
}

// ---- File browser -----------------------------------------------------------

QByteArray Form1::SelectedPath() const
{
    return joinSelectedPath(Dir1->Path(), file1->FileName());
}

void Form1::Drive1_Change(const QByteArray& drive)
{
    // A drive that cannot be entered leaves the lists where they were.
    if (!Dir1->setPath(Drive1->currentDirectoryOf(drive)))
        Drive1->setDriveOf(Dir1->Path());
}

void Form1::Dir1_Change()
{
    Drive1->rememberDirectory(Dir1->Path());
    file1->setPath(Dir1->Path(), Dir1->reading()); // the directory list's reading holds the files too
}

// The user opened the current directory again: both lists read the disk again.
void Form1::Dir1_Reopen()
{
    file1->refresh();
}

void Form1::File1_PathChange()
{
    Dir1->setPath(file1->Path());
}

void Form1::Combo1_Click()
{
    file1->setPattern(Combo1->currentText().left(5));
    Dir1->setFilePattern(file1->Pattern()); // one reading of a folder for both lists
}

// ---- Tag editor panel ---------------------------------------------------------

void Form1::File1_Click()
{
    // The reading comes within this handler where the disk answers; one that
    // comes later, after another file was chosen or a Save, is dropped.
    const std::uint64_t reading = ++m_tagReading;
    m_tags->read(SelectedPath(), TitlePos, [this, reading](const TagReading& tag) {
        if (reading != m_tagReading)
            return;
        if (!tag.VersionLabel.empty())
            Label4->setText(QString::fromStdString(tag.VersionLabel));
        TitlePos = tag.TitlePos;
        Text1->setText(titleText(tag.Title));
        setCount(Text7, tag.Seconds / 60);
        setCount(Text8, tag.Seconds % 60);
        VScroll1->setValue(-Text7->text().toInt());
        VScroll2->setValue(-Text8->text().toInt());
    });
}

void Form1::VScroll1_Change()
{
    setCount(Text7, -VScroll1->value());
    SongLength = static_cast<std::int16_t>(-(VScroll1->value() * 60 + VScroll2->value()));
}

void Form1::VScroll2_Change()
{
    setCount(Text8, -VScroll2->value());
    SongLength = static_cast<std::int16_t>(-(VScroll1->value() * 60 + VScroll2->value()));
}

// A box that already shows the count keeps its text: the same text set again
// tells a screen reader that it was deleted and typed anew, and a reading of
// a file would say each count twice.
void Form1::setCount(QLineEdit* box, int count)
{
    const QString text = QString::number(count);
    if (box->text() != text)
        box->setText(text);
}

void Form1::Command3_Click()
{
    // Written in order behind whatever waits on the file's volume; the panel
    // shows what was saved, so a reading still on its way is not shown.
    ++m_tagReading;
    m_tags->write(SelectedPath(), SongLength, Check1->isChecked(), TitlePos, titleBytes(Text1->text()));
}

// ---- Player launch ------------------------------------------------------------

Player Form1::chosenPlayer() const
{
    if (Check3->isChecked())
        return Player::ZdSpc;
    if (Check2->isChecked())
        return Player::Winamp;
    return Player::None;
}

void Form1::Check2_Click()
{
    Check3->setChecked(false);
}

void Form1::Check3_Click()
{
    Check2->setChecked(false);
}

void Form1::File1_DblClick()
{
    startPlayer(chosenPlayer(), SelectedPath());
}

void Form1::File1_KeyDown()
{
    startPlayer(chosenPlayer(), SelectedPath());
}

// ---- Song list side bar ---------------------------------------------------------

void Form1::Check4_Click()
{
    // A click while the window is sliding is refused, so that the box always
    // tells the way the window went last.
    if (m_sliding) {
        const QSignalBlocker blocker(Check4);
        Check4->setChecked(!Check4->isChecked());
        return;
    }
    m_sliding = true;
    m_awaitingFrame = false; // the width is the slide's from now on
    const QPointer<Form1> alive(this);
    const bool opening = Check4->isChecked();
    if (!opening)
        setSongListReachable(false);
    const int step = opening ? SlideStep : -SlideStep;
    const QMargins frame = windowFrame(this); // read once: the slide changes no frame
    auto* lateResizes = new LateResizes(this);
    // On X11 the window is painted once for the slide; elsewhere the client
    // area is, and each step paints the window around it.
    const int widest = twips::toPixels(opening ? LastOpeningWidth : OpenWidth) - frame.left() - frame.right();
    SlideCanvas* canvas = SlideCanvas::start(this, m_artwork, widest);
    if (!canvas) {
        m_panelPicture = new PanelPicture(m_client, m_artwork);
        m_client->setGraphicsEffect(m_panelPicture);
        m_panelPicture->endStep(); // the first picture
    }
    for (int w = opening ? ClosedWidth : OpenWidth; opening ? w < OpenWidth : w > ClosedWidth; w += step) {
        if (!canvas) {
            if (opening ? w + step >= OpenWidth : w + step <= ClosedWidth) // the last step: the controls paint
                dropPanelPicture();
            else
                m_panelPicture->beginStep();
        }
        setOuterWidth(w, frame);
        lateResizes->asked(width());
        QCoreApplication::processEvents();
        if (!alive)
            return;
        if (!isVisible()) { // closed in the middle: no step on a closed window
            lateResizes->finish();
            if (canvas)
                canvas->finish();
            dropPanelPicture();
            m_sliding = false;
            return;
        }
        if (canvas)
            canvas->endStep();
        else if (m_panelPicture)
            m_panelPicture->endStep();
    }
    lateResizes->finish();
    if (canvas)
        canvas->finish();
    if (opening) {
        move(centredLeft(), frameGeometry().y()); // across the screen; the top stays
        setSongListReachable(true);
    }
    m_sliding = false;
}

// The first slide would load the song list's font, lay out its text and
// paint the whole client area once for the panel's picture, all within the
// slide's first steps: this does the same ahead, a step at a time while the
// event loop is idle, so that a click in between is answered at once. A
// slide that comes first makes them itself, as it always could.
void Form1::prepareSlide()
{
    if (m_slidePreparation == SlidePreparation::Done)
        return;
    if (m_sliding) {
        m_slidePreparation = SlidePreparation::Done; // the slide makes them
        return;
    }
    if (!m_songListFontLoaded) {
        loadSongListFont();
        QTimer::singleShot(0, this, &Form1::prepareSlide);
        return;
    }
    if (m_slidePreparation == SlidePreparation::Waiting) {
        // One picture of the client area, as the slide takes it, song list
        // included: the fonts' glyphs, the song list's layout and the styles'
        // pictures are made, and the picture is thrown away.
        m_slidePreparation = SlidePreparation::Pictured;
        const qreal ratio = m_client->devicePixelRatioF();
        QPixmap picture(m_client->size() * ratio);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::black); // opaque, as the slide's picture and the window are: the same glyphs
        m_client->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
        QTimer::singleShot(0, this, &Form1::prepareSlide);
        return;
    }
    // The window's drawing memory grows with the window the first time it
    // is widened (as a slide starts on X11, a little on each step of the
    // first slide elsewhere): it is grown to the open width at once, and
    // written to, and given back its size. The window system keeps memory
    // that is big enough, as it does after a slide; what the window shows is
    // painted again, as it was.
    m_slidePreparation = SlidePreparation::Done;
    QBackingStore* store = backingStore();
    if (!store || !isVisible())
        return;
    const QSize closed = store->size();
    const QSize open(twips::toPixels(LastOpeningWidth) - (frameGeometry().width() - width()), closed.height());
    if (open.width() <= closed.width())
        return;
    const QRegion all(QRect(QPoint(), open));
    store->resize(open);
    store->beginPaint(all);
    if (QPaintDevice* device = store->paintDevice()) {
        QPainter painter(device);
        painter.fillRect(QRect(QPoint(), open), palette().window());
    }
    store->endPaint();
    store->resize(closed);
    repaint();
}

void Form1::dropPanelPicture()
{
    if (!m_panelPicture)
        return;
    m_panelPicture = nullptr;
    m_client->setGraphicsEffect(nullptr); // deletes it, and its event filter with it
}

// ---- About box ----------------------------------------------------------------

void Form1::Image1_Click()
{
    showAboutBox(this);
}
