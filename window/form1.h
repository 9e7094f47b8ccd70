#pragma once

#include "artwork.h"
#include "disk/tagaccess.h"

#include <QBasicTimer>
#include <QByteArray>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <utility>

class ClickArea;
class FocusFrame;
class DirList;
class DriveList;
struct DriveEntries;
class FileList;
class PanelPicture;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Spinner;
enum class Player;

// The one window of the program: the file browser, the tag editor panel, the
// player choice and the song list side bar. Every behaviour is a handler
// named after its control and event.
class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);

    // The window values carried from one event to the next.
    std::int16_t songLength() const { return SongLength; }
    std::uint8_t titlePos() const { return TitlePos; }

    // Full path of the file selected in file1, as the file system's bytes;
    // names the directory when no file is selected.
    QByteArray SelectedPath() const;

    // The window's outer size (caption and border included), in twips.
    int outerWidth() const;
    int outerHeight() const;
    void setOuterWidth(int twips);

    // Whether a side-bar animation is running.
    bool isSliding() const { return m_sliding; }

protected:
    bool event(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setOuterWidth(int twips, const QMargins& frame); // with the frame read once, for a slide
    // Building the window, in this order (the constructor says why).
    void setUpWindow();
    void createBrowserLists();
    void createBrowserBoxes(const DriveEntries& drives);
    void createEditorPanel();
    void createLogo();
    void createPlayerChoice();
    void createSongList();
    void setUpCaptions();
    void nameControls();
    void setUpKeyboard();
    void connectHandlers();
    void fitFixedTexts();
    void startUp();

    QLabel* placeLabel(
        const char* name, const QString& text, int left, int top, int width, int height, bool bold = false);
    QCheckBox* placeCheckBox(const char* name, int left, int top);
    std::array<std::pair<QCheckBox*, QLabel*>, 4> captionedBoxes() const;

    void fitToFrame();
    void setSongListReachable(bool reachable);
    void centre();
    int centredLeft() const; // pixels: the left edge that centres the window across the screen
    Player chosenPlayer() const;

    // Handlers.
    void Drive1_Change(const QByteArray& drive);
    void Dir1_Change();
    void Dir1_Reopen();
    void File1_PathChange();
    void Combo1_Click();
    void File1_Click();
    void File1_DblClick();
    void File1_KeyDown();
    void VScroll1_Change();
    void VScroll2_Change();
    void Command3_Click();
    void Check2_Click();
    void Check3_Click();
    void Check4_Click();
    void Image1_Click();

    void dropPanelPicture();
    void setCount(QLineEdit* box, int count);
    void loadSongListFont();
    void prepareSlide();

    Artwork m_artwork;

    // The client area as designed, at full width; it holds every control and
    // the window's edge cuts it where the window is narrower.
    QWidget* m_client = nullptr;
    PanelPicture* m_panelPicture = nullptr; // while the side bar slides

    // The browser.
    FileList* file1 = nullptr; // files of the directory
    DirList* Dir1 = nullptr; // directories
    QComboBox* Combo1 = nullptr; // file-type filter: "*.SP? - SPC FILES"
    DriveList* Drive1 = nullptr; // drives

    // The tag editor panel.
    QLineEdit* Text1 = nullptr; // title
    QLabel* Label4 = nullptr; // version read ("SPC v0.1", ...); hidden
    QPushButton* Command3 = nullptr; // "Save"
    QLineEdit* Text7 = nullptr; // minutes, read-only
    Spinner* VScroll1 = nullptr; // minutes' arrows
    QLineEdit* Text8 = nullptr; // seconds, read-only
    Spinner* VScroll2 = nullptr; // seconds' arrows
    QCheckBox* Check1 = nullptr; // fade-out
    QLabel* Label3 = nullptr; // "Song Fade Out": Check1's caption
    QLabel* Label1 = nullptr; // "Mins"
    QLabel* Label2 = nullptr; // "Seconds"

    ClickArea* Image1 = nullptr; // over the logo: the About box

    // The player choice.
    QCheckBox* Check2 = nullptr; // Winamp
    QLabel* Label5 = nullptr; // "Play in Winamp": Check2's caption
    QCheckBox* Check3 = nullptr; // ZD-spc
    QLabel* Label6 = nullptr; // "Play in ZD-spc": Check3's caption

    // The side bar.
    QCheckBox* Check4 = nullptr; // opens and closes the side bar
    QLabel* Label7 = nullptr; // "Side Bar": Check4's caption
    QPlainTextEdit* Text2 = nullptr; // song list, in the side bar

    FocusFrame* m_focusFrame = nullptr;

    std::int16_t SongLength = 0; // seconds
    std::uint8_t TitlePos = 0; // counted from 1; 0 = no title field known

    // Reads and writes the tags off the window's thread. No child of the
    // window, so that making it sends the window no event before its
    // members are set; it goes before the controls do.
    std::unique_ptr<TagAccess> m_tags = std::make_unique<TagAccess>();
    std::uint64_t m_tagReading = 0; // counts the readings asked for; only the last one is shown

    bool m_sliding = false;
    // Whether the outer width and the centring still wait for the frame that
    // a window manager adds after the first show.
    bool m_awaitingFrame = true;
    QBasicTimer m_frameLookTimer; // looks for the frame after the first show
    int m_frameLookCount = 0; // how many times it looked
    bool m_songListFontLoaded = false;
    bool m_songListShowing = false; // to a screen reader: inside the window's edge
    // What the first slide needs is made once the window is shown and idle.
    enum class SlidePreparation { NotStarted, Waiting, Pictured, Done };
    SlidePreparation m_slidePreparation = SlidePreparation::NotStarted;
};
