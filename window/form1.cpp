#include "form1.h"

#include "aboutbox.h"
#include "browser/dirlist.h"
#include "browser/dirscan.h"
#include "browser/drivelist.h"
#include "browser/filelist.h"
#include "browser/selectedpath.h"
#include "player.h"
#include "songlist.h"
#include "tag.h"
#include "twips.h"
#include "widgets/clickarea.h"
#include "widgets/focusframe.h"
#include "widgets/latin1validator.h"
#include "widgets/panelpicture.h"
#include "widgets/spinner.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyleOption>
#include <QTimer>

#include <filesystem>
#include <string>
#include <system_error>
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

// How often, and how many times, the window looks for a window manager's frame after it shows.
constexpr int FrameLookInterval = 50; // milliseconds
constexpr int FrameLooks = 40;

const QString FilterEntry = QStringLiteral("*.SP? - SPC FILES");
const QString SongListFile = QStringLiteral("songs.txt");
const QString SongListDefault = QStringLiteral("..Songs.txt Not Found..\r\n");

// The first of the wanted families that the system has, so that fonts are
// not searched for by fallback on every use. The system's families are
// listed once: each QFontDatabase::hasFamily lists them again.
QString installedFamily(std::initializer_list<const char*> wanted, const QString& otherwise)
{
    static const QStringList installed = QFontDatabase::families();
    for (const char* family : wanted) {
        if (installed.contains(QLatin1String(family), Qt::CaseInsensitive))
            return QLatin1String(family);
    }
    return otherwise;
}

QFont windowFont(bool bold = false)
{
    static const QString family = installedFamily(
        { "MS Sans Serif", "Microsoft Sans Serif", "Liberation Sans", "Arimo", "DejaVu Sans" },
        QFont().family());
    QFont font(family);
    font.setPointSizeF(8.25);
    font.setBold(bold);
    return font;
}

// The largest size, from the font's own down in small steps, at which every
// text fits room: a machine without the window's first families falls back
// to a wider one, and a fixed text is never cut.
QFont fittedFont(QFont font, const QStringList& texts, QSize room)
{
    constexpr qreal Step = 0.25;
    constexpr qreal Smallest = 5;
    const auto fits = [&](const QFont& candidate) {
        const QFontMetrics metrics(candidate);
        if (metrics.height() > room.height())
            return false;
        for (const QString& text : texts) {
            if (metrics.horizontalAdvance(text) >= room.width())
                return false;
        }
        return true;
    };
    while (!fits(font) && font.pointSizeF() - Step >= Smallest)
        font.setPointSizeF(font.pointSizeF() - Step);
    return font;
}

QFont songListFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QString terminal = installedFamily({ "Terminal" }, QString());
    if (!terminal.isEmpty())
        font.setFamily(terminal);
    font.setPointSize(9);
    return font;
}

// The path exactly as the file system holds it, whatever its bytes.
std::filesystem::path toFsPath(const QByteArray& path)
{
    return std::filesystem::path(path.toStdString());
}

// The first 20 characters of a title as single bytes: characters outside
// Latin-1 become '?'.
std::string titleBytes(const QString& title)
{
    std::string bytes;
    for (const char32_t c : title.toUcs4()) {
        if (bytes.size() == tagfield::TitleSize)
            break;
        bytes.push_back(c <= 0xFF ? static_cast<char>(c) : '?');
    }
    return bytes;
}

// The title as read, up to its first NUL and without the blanks that pad it:
// Save blanks the whole field before it writes, so the same bytes go back,
// and text typed at the end follows the title itself, not invisible blanks.
QString titleText(const std::string& title)
{
    const auto end = title.find('\0');
    QString text = QString::fromLatin1(
        title.data(), static_cast<qsizetype>(end == std::string::npos ? title.size() : end));
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

// Reads the system's font list on a thread of its own (the font database
// may be used from any thread); none is started where threads cannot be.
// The thread ends inside the constructor, before any control is made: every
// handler of the window still runs on the one thread.
std::jthread startFontList()
{
    try {
        return std::jthread([] { QFontDatabase::families(); });
    } catch (const std::system_error&) {
        return {};
    }
}

// The artwork and the icon are read in their known formats: asking every
// image plugin what a file might be loads plugins that are never needed.
QImage artworkPicture()
{
    QImageReader reader(QStringLiteral(":/background.bmp"), "bmp");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// Every size that the icon file holds.
QIcon iconPicture()
{
    QImageReader reader(QStringLiteral(":/verrowin.ico"), "ico");
    reader.setAutoDetectImageFormat(false);
    QIcon icon;
    for (bool more = true; more; more = reader.jumpToNextImage()) {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

template <typename W> W* place(W* widget, const char* name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(twips::toPixels(left, top, width, height));
    return widget;
}

} // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent)
{
    // The system's font list, the longest step of start-up, is read beside
    // the steps that need no font; the first font used waits for it.
    std::jthread fontList = startFontList();
#if QT_CONFIG(accessibility)
    // The first list view starts the accessibility bridge, which waits for
    // the session bus: started first, the wait overlaps the font list.
    QAccessible::isActive();
#endif
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Verrowin v1.2"));
    setWindowIcon(iconPicture());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowCloseButtonHint);
    // The 256-colour artwork is converted once, so that no paint has to
    // convert it again (each step of the side bar repaints it).
    m_beyondArtwork = CheckBoxGround;
    if (const QImage artwork = artworkPicture(); !artwork.isNull()) {
        m_background = QPixmap::fromImage(artwork.convertToFormat(QImage::Format_RGB32));
        // Where the window is wider than the artwork (no frame), the rest
        // takes the colour of the artwork's right edge.
        m_beyondArtwork = artwork.pixelColor(artwork.width() - 1, artwork.height() / 2);
    }
    // The folder pictures and the drives need no font either.
    DirList::loadFolderIcons();
    const DriveEntries drives = readDriveEntries();
    // The window system's window, at the designed place and size (start-up
    // narrows and centres it); unmapped until the window is shown.
    setFixedSize(twips::toPixels(DesignedWidth), twips::toPixels(DesignedHeight));
    move(twips::toPixels(DesignedLeft), twips::toPixels(DesignedTop));
    winId();
    // The window's pointer is read from the pointer theme now, beside the
    // font list, rather than when the window first shows.
    setCursor(Qt::ArrowCursor);
    // The client area and the browser lists need no font to be built; they
    // take the window's font as it is set.
    m_client = new QWidget(this);
    m_client->setObjectName(QStringLiteral("client"));
    m_client->setGeometry(twips::toPixels(0, 0, DesignedWidth, DesignedHeight));
    createBrowserLists();
    if (fontList.joinable())
        fontList.join();
    setFont(windowFont());

    // A line edit lays out its text in the application's font before it
    // takes the window's: while the controls are made the application's font
    // is the window's, so that no font is loaded for that first layout alone.
    const QFont applicationFont = QApplication::font();
    QApplication::setFont(font());
    createControls(drives);
    QApplication::setFont(applicationFont);
    startUp();
}

void Form1::createBrowserLists()
{
    file1 = place(new FileList(m_client), "file1", 120, 120, 2775, 1590);
    Dir1 = place(new DirList(m_client), "Dir1", 3000, 120, 2295, 1605);
}

void Form1::createControls(const DriveEntries& drives)
{
    auto label = [this](const char* name, const QString& text, int left, int top, int width, int height,
                     bool bold = false) {
        auto* l = place(new QLabel(text, m_client), name, left, top, width, height);
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, LabelText);
        l->setPalette(palette);
        if (bold)
            l->setFont(windowFont(true));
        return l;
    };
    auto checkBox = [this](const char* name, int left, int top) {
        auto* box = place(new QCheckBox(m_client), name, left, top, 230, 255);
        box->setAutoFillBackground(true);
        // A button fills from the Button role; the box's ground is its Window colour.
        box->setBackgroundRole(QPalette::Window);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, CheckBoxGround);
        box->setPalette(palette);
        return box;
    };

    Combo1 = place(new QComboBox(m_client), "Combo1", 120, 1800, 2775, 315);
    Combo1->setEditable(false);
    Drive1 = place(new DriveList(drives, m_client), "Drive1", 3000, 1800, 2295, 315);

    Text1 = place(new QLineEdit(m_client), "Text1", 120, 2160, 2190, 285);
    Text1->setMaxLength(20); // what Save writes
    Text1->setValidator(new Latin1Validator(Text1));
    Label4 = label("Label4", QStringLiteral("VER"), 2400, 2160, 735, 255);
    Label4->hide();
    Command3 = place(new QPushButton(QStringLiteral("Save"), m_client), "Command3", 3120, 2280, 855, 375);
    Check4 = checkBox("Check4", 4080, 2280);
    Label7 = label("Label7", QStringLiteral("Side Bar"), 4320, 2305, 1215, 255);

    Text7 = place(new QLineEdit(QStringLiteral("0"), m_client), "Text7", 120, 2520, 375, 375);
    Text7->setReadOnly(true);
    VScroll1 = place(new Spinner(m_client), "VScroll1", 480, 2520, 255, 375);
    VScroll1->setRange(-60, 0);
    Text8 = place(new QLineEdit(QStringLiteral("0"), m_client), "Text8", 840, 2520, 375, 375);
    Text8->setReadOnly(true);
    VScroll2 = place(new Spinner(m_client), "VScroll2", 1200, 2520, 255, 375);
    VScroll2->setRange(-59, 0);
    Check1 = checkBox("Check1", 1560, 2520);
    Label3 = label("Label3", QStringLiteral("Song Fade Out"), 1800, 2530, 1215, 255);
    Label1 = label("Label1", QStringLiteral("Mins"), 120, 2925, 495, 255, true);
    Label2 = label("Label2", QStringLiteral("Seconds"), 840, 2925, 735, 255, true);

    Image1 = place(new ClickArea(m_client), "Image1", 2280, 3000, 1575, 975);
    Image1->setToolTip(QStringLiteral("About Verrowin")); // the only way to the About box

    Check2 = checkBox("Check2", 120, 3360);
    Label5 = label("Label5", QStringLiteral("Play in Winamp"), 360, 3375, 1215, 255);
    Check3 = checkBox("Check3", 120, 3600);
    Label6 = label("Label6", QStringLiteral("Play in ZD-spc"), 360, 3615, 1215, 255);

    Text2 = place(new QPlainTextEdit(m_client), "Text2", 6240, 120, 3855, 3735);
    Text2->setReadOnly(true);
    Text2->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Text2->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text2->viewport()->setCursor(Qt::ArrowCursor);
    // Text2 takes its font once it is first seen or focused (showSongListFont),
    // so that loading the font does not delay the window's first appearance.
    Text2->installEventFilter(this);
    {
        QPalette palette = Text2->palette();
        palette.setColor(QPalette::Base, SongListGround);
        palette.setColor(QPalette::Text, SongListText);
        Text2->setPalette(palette);
    }
    Text2->setPlainText(SongListDefault);

    // Tab runs through the browser, then the panel; the read-only boxes are
    // left out (a click still selects their text).
    Text7->setFocusPolicy(Qt::ClickFocus);
    Text8->setFocusPolicy(Qt::ClickFocus);
    VScroll1->setAccessibleName(QStringLiteral("Minutes"));
    VScroll2->setAccessibleName(QStringLiteral("Seconds"));
    QWidget* order[] = { file1, Dir1, Combo1, Drive1, Text1, VScroll1, VScroll2, Check1, Command3, Check4,
        Image1, Check2, Check3, Text2 };
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
    file1->setFocus();
    setSongListReachable(false); // the side bar starts closed

    // Return and the keypad's Enter press the focused button, as Space does;
    // the lists keep their own Return. An empty file list's first move
    // selects its first file.
    Command3->installEventFilter(this);
    for (auto [box, text] : captionedBoxes())
        box->installEventFilter(this);
    file1->installEventFilter(this);

    m_focusFrame = new FocusFrame(this);
    connect(qApp, &QApplication::focusChanged, m_focusFrame,
        [frame = m_focusFrame](QWidget*, QWidget* now) { frame->follow(now); });

    // The boxes have no caption of their own: the label beside each names it
    // and takes clicks for it.
    for (auto [box, text] : captionedBoxes()) {
        box->setAccessibleName(text->text());
        text->installEventFilter(this);
    }

    connect(Drive1, &DriveList::driveChanged, this, &Form1::Drive1_Change);
    connect(Dir1, &DirList::pathChanged, this, &Form1::Dir1_Change);
    connect(Dir1, &DirList::reopened, this, &Form1::Dir1_Reopen);
    connect(file1, &FileList::pathChanged, this, &Form1::File1_PathChange);
    connect(Combo1, &QComboBox::currentIndexChanged, this, &Form1::Combo1_Click);
    connect(file1, &FileList::fileSelected, this, &Form1::File1_Click);
    connect(file1, &FileList::fileActivated, this, &Form1::File1_DblClick);
    connect(file1, &FileList::returnPressed, this, &Form1::File1_KeyDown);
    connect(VScroll1, &Spinner::valueChanged, this, &Form1::VScroll1_Change);
    connect(VScroll2, &Spinner::valueChanged, this, &Form1::VScroll2_Change);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(Check2, &QCheckBox::clicked, this, &Form1::Check2_Click);
    connect(Check3, &QCheckBox::clicked, this, &Form1::Check3_Click);
    connect(Check4, &QCheckBox::clicked, this, &Form1::Check4_Click);
    connect(Image1, &ClickArea::clicked, this, &Form1::Image1_Click);

    fitFixedTexts();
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
    if (const auto songs = loadSongList(SongListFile))
        Text2->setPlainText(*songs);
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

int Form1::outerWidth() const
{
    return twips::fromPixels(frameGeometry().width());
}
int Form1::outerHeight() const
{
    return twips::fromPixels(frameGeometry().height());
}

void Form1::setOuterWidth(int twipsWidth)
{
    const int frameExtra = frameGeometry().width() - width();
    setFixedSize(twips::toPixels(twipsWidth) - frameExtra, height());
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
    if (!m_awaitingFrame || !isVisible() || frameGeometry() == geometry())
        return;
    m_awaitingFrame = false;
    setOuterWidth(ClosedWidth);
    centre();
}

// ---- Painting and events ----------------------------------------------------

void Form1::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_frameLook.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    fitToFrame();
    if (!m_awaitingFrame || ++m_frameLooks >= FrameLooks)
        m_frameLook.stop();
}

bool Form1::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    if (m_awaitingFrame) {
        switch (event->type()) {
        case QEvent::Show:
            // A window manager may put its frame around the window some
            // time after it shows, without moving or resizing it: look for
            // the frame for a little while.
            if (!m_frameLook.isActive()) {
                m_frameLooks = 0;
                m_frameLook.start(FrameLookInterval, this);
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
    QPainter painter(this);
    QRegion area = event->region();
    if (m_panelPicture && m_panelPicture->hasPicture()) // the picture covers the client area
        area -= m_client->geometry();
    paintArtwork(painter, area, m_beyondArtwork, m_background);
}

void Form1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (width() > Text2->x())
        showSongListFont();
}

void Form1::showSongListFont()
{
    if (m_songListFontShown)
        return;
    m_songListFontShown = true;
    Text2->setFont(songListFont());
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text2 && event->type() == QEvent::FocusIn)
        showSongListFont();
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (enter && button && button->isEnabled()) {
            if (!key->isAutoRepeat())
                button->click();
            return true;
        }
        // Nothing chosen yet: the frame of the current row is only where the
        // list starts, so the first move chooses the first file.
        const bool firstMove = key->key() == Qt::Key_Down || key->key() == Qt::Key_Up
            || key->key() == Qt::Key_Home || key->key() == Qt::Key_PageUp;
        if (watched == file1 && firstMove && key->modifiers() == Qt::NoModifier
            && file1->FileName().isEmpty())
            file1->selectionModel()->clearCurrentIndex();
    }
    // A click on the label beside a check box is a click on the box.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* label = qobject_cast<QLabel*>(watched);
        if (label && mouse->button() == Qt::LeftButton
            && label->rect().contains(mouse->position().toPoint())) {
            for (auto [box, text] : captionedBoxes()) {
                if (text == label && box->isEnabled()) {
                    box->click();
                    return true;
                }
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

std::array<std::pair<QCheckBox*, QLabel*>, 4> Form1::captionedBoxes() const
{
    return { { { Check1, Label3 }, { Check2, Label5 }, { Check3, Label6 }, { Check4, Label7 } } };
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
    file1->setPath(Dir1->Path());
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
}

// ---- Tag editor panel ---------------------------------------------------------

void Form1::File1_Click()
{
    const TagReading reading = ReadTag(toFsPath(SelectedPath()), TitlePos);
    if (!reading.VersionLabel.empty())
        Label4->setText(QString::fromStdString(reading.VersionLabel));
    TitlePos = reading.TitlePos;
    Text1->setText(titleText(reading.Title));
    Text7->setText(QString::number(reading.Seconds / 60));
    Text8->setText(QString::number(reading.Seconds % 60));
    VScroll1->setValue(-Text7->text().toInt());
    VScroll2->setValue(-Text8->text().toInt());
}

void Form1::VScroll1_Change()
{
    Text7->setText(QString::number(-VScroll1->value()));
    SongLength = static_cast<std::int16_t>(-(VScroll1->value() * 60 + VScroll2->value()));
}

void Form1::VScroll2_Change()
{
    Text8->setText(QString::number(-VScroll2->value()));
    SongLength = static_cast<std::int16_t>(-(VScroll1->value() * 60 + VScroll2->value()));
}

void Form1::Command3_Click()
{
    WriteTag(toFsPath(SelectedPath()), SongLength, Check1->isChecked(), TitlePos, titleBytes(Text1->text()));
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
    m_panelPicture = new PanelPicture(m_client, m_background, m_beyondArtwork);
    m_client->setGraphicsEffect(m_panelPicture);
    m_panelPicture->endStep(); // the first picture
    for (int w = opening ? ClosedWidth : OpenWidth; opening ? w < OpenWidth : w > ClosedWidth; w += step) {
        if (opening ? w + step >= OpenWidth : w + step <= ClosedWidth) // the last step: the controls paint
            dropPanelPicture();
        else
            m_panelPicture->beginStep();
        setOuterWidth(w);
        QCoreApplication::processEvents();
        if (!alive)
            return;
        if (!isVisible()) { // closed in the middle: no step on a closed window
            dropPanelPicture();
            m_sliding = false;
            return;
        }
        if (m_panelPicture)
            m_panelPicture->endStep();
    }
    if (opening) {
        move(centredLeft(), frameGeometry().y()); // across the screen; the top stays
        setSongListReachable(true);
    }
    m_sliding = false;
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
