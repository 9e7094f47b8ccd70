#pragma once

#include <QBasicTimer>
#include <QByteArray>
#include <QColor>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <array>
#include <cstdint>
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
    void createBrowserLists();
    void createControls(const DriveEntries& drives);
    void fitFixedTexts();
    void fitToFrame();
    void setSongListReachable(bool reachable);
    void startUp();
    void centre();
    int centredLeft() const; // pixels: the left edge that centres the window across the screen
    Player chosenPlayer() const;
    std::array<std::pair<QCheckBox*, QLabel*>, 4> captionedBoxes() const;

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
    void showSongListFont();

    QPixmap m_background;
    QColor m_beyondArtwork;

    // The client area as designed, at full width; it holds every control and
    // the window's edge cuts it where the window is narrower.
    QWidget* m_client = nullptr;
    PanelPicture* m_panelPicture = nullptr; // while the side bar slides

    DriveList* Drive1 = nullptr;
    DirList* Dir1 = nullptr;
    FileList* file1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text7 = nullptr;
    QLineEdit* Text8 = nullptr;
    QPlainTextEdit* Text2 = nullptr;
    Spinner* VScroll1 = nullptr;
    Spinner* VScroll2 = nullptr;
    QPushButton* Command3 = nullptr;
    QCheckBox* Check1 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check3 = nullptr;
    QCheckBox* Check4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    ClickArea* Image1 = nullptr;
    FocusFrame* m_focusFrame = nullptr;

    std::int16_t SongLength = 0; // seconds
    std::uint8_t TitlePos = 0; // counted from 1; 0 = no title field known

    bool m_sliding = false;
    // Whether the outer width and the centring still wait for the frame that
    // a window manager adds after the first show.
    bool m_awaitingFrame = true;
    QBasicTimer m_frameLook;
    int m_frameLooks = 0;
    bool m_songListFontShown = false;
};
