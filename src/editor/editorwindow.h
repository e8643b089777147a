#pragma once

#include "editor/controls.h"
#include "editor/coordinates.h"
#include "editor/titlebox.h"
#include "platform/commondialog.h"
#include "variants/variant.h"
#include "workbook/catalogue.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <memory>

class QGroupBox;
class QTimer;

namespace veltor {

class Application;
class Workbook;
class Sheet;
class PictureFolder;
class PictureFrame;
class SiteCheckWindow;
class Dialogs;
class WorkbookWindow;
class GenerationProgress;
class Publishing;
class EditHistory;
class EditJournal;

// One editor window, built from a variant record: FormP (catalogue site) and FormR
// (advertising site) are this class. Every control carries its name as objectName.
// Procedures keep their names (podredi, OBNOVI, zapalniTip, ...) so the code can be read
// against the behaviour it implements.
class EditorWindow : public QWidget {
    Q_OBJECT
public:
    // `siteFolder` holds Baza.xls and the picture folder; `startWindow` is hidden while the
    // editor loads and shown again when it closes.
    EditorWindow(const Variant &variant, Dialogs &dialogs, const QString &siteFolder,
                 QWidget *startWindow = nullptr);
    ~EditorWindow() override;

    const Variant &variant() const { return m_variant; }

    // Saves the workbook without asking anything (the session is ending); false when it
    // could not be saved: the edits then stay in the journal for the next start.
    bool saveWorkbook();

    // Loading. Steps 1 to 10 throw when the workbook cannot be reached (the caller reports
    // it and closes the window); every later step is skipped on failure.
    void Form_Load();
    // Loading with the window sized to `size` instead of the screen (tests, screenshots).
    void loadWithSize(const QSize &size);

    void OBNOVI();
    void zapalniTip();
    void Timer1_Timer();
    void podredi();
    void UnPrevu();
    void Prevu();

    // Object pictures.
    void ImeNaSnimka();
    void OtvoriSnimka();
    void DobaviSnimka();
    void Zapis();
    void smali();
    void AdresClear();
    // Copies a chosen picture into the picture folder, web-ready as the site's settings say.
    bool copyPictureIn(const QString &source, const QString &targetName);
    // A picture dropped or pasted onto slot 1 to 4 (0: the frame, for the selected slot or
    // the header view): what choosing that file in the slot's dialog does.
    void pictureArrived(int slot, const QString &file);

    // Values kept by podredi, in twips.
    double middleWidth() const { return m_middleWidth; }
    double middleLeft() const { return m_middleLeft; }
    double standardFrameHeight() const { return m_frameHeight; }
    double standardFrameWidth() const { return m_frameWidth; }

    const QString &currentPicturePath() const { return m_currentPicturePath; }
    int columnMapAt(int position) const { return m_columnMap.column(position); }
    CommonDialog &commonDialog() { return m_dialog; }

    enum class TextTarget { None, FrontPage, Type, Object };
    TextTarget textTarget() const { return m_textTarget; }
    // Where the window stands: the selected type, object, slots and text cell.
    const Coordinates &coordinates() const { return m_at; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildControls();
    void wireHandlers();
    // Runs a handler started by the user as one undo step (`burst`: the box whose keystrokes
    // join one step); a failure it does not catch is shown and the editor stays open with
    // everything written so far.
    void guarded(const std::function<void()> &handler, const QString &burst = QString());
    // Undo or redo of the editor's last step, then the window shows the cells as they are.
    void undoStep(bool redo);
    void showRestoredState();
    // Fonts and colours of the text areas from the style rows and the background cell.
    void applyStoredLook();
    // The journal: recovery offered on opening, then every edit recorded.
    void startJournal();
    void stopJournal(bool saved);
    void showFailure(const QString &description);

    // Loading steps.
    void connectWorkbook();
    void fillTypeList();
    void applyStyleRow(QWidget *control, const settings::StyleRow &row);
    void placeText2ByA24();
    void placeDesignRows();
    void placeTopRows(double windowHeight);
    double roomUnderPicture() const;
    void relayout();
    // The window, frame and title bar included, inside the screen's available area.
    void fitInsideScreen();

    // Type list.
    void ListTip_Click();
    void TextTip_Change();
    void TextTip_KeyUp();
    void TextTip_Enter();
    void DobaviTip_Click();
    void ListTip_MouseDown();
    void ListTip_MouseUp();
    void showPlaceholder();
    void enableObjectEditing(bool enabled);

    // Object list.
    void ListObekt_Click();
    void ListObekt_DblClick();
    void ListObekt_MouseUp();
    void TextObekt_Change();
    void TextObekt_KeyDown(int key);
    void TextObekt_MouseDown();
    void TextObekt_MouseUp();
    void TextObekt_LostFocus();
    void DobaviObekt_Click();
    void listObjectsOf(int column);
    void widenTextObekt();

    // Picture slots.
    void takeSelectedPictureName();
    void Op_Click(int slot);
    void slotButton_Click(int slot);
    void CommandButton2_Click();

    // The title, the big text box and the header view.
    void TextZaglavie_Change();
    void Text_Change();
    // Where the big text box writes; without a target it is empty and disabled, so that it
    // neither shows another object's text nor takes typing that would go nowhere.
    void setTextTarget(TextTarget target);
    void OpZaglavna_Click();
    void CommandButton14_Click();
    bool confirmHeaderChange();
    void replaceHeaderPicture(const QString &file);
    bool objectSelectedOrTell();

    // The link to another site.
    void ImgZnaiko_Click();
    void CommandButton9_Click();
    void TextBox4_Change();
    void TextBox5_Change();
    void Command3_Click();

    // Picture text box and its placement.
    // `typed`: the change comes from the user rather than from the program loading the box.
    void Text2_Change(bool typed);
    void CheckBox1_Click();
    void Check1_Click();
    void placeText2(bool underTitle);

    // Fonts and colours of the four text areas, kept in their style rows.
    void showFormatButtons(QWidget *area, int target);
    void hideFormatButtons();
    void Fontt(QWidget *area, const settings::StyleRow &row);
    void BukviCvet(QWidget *area, const settings::StyleRow &row);
    void CommandButton16_Click();
    void CommandButton19_Click();
    void CommandButton17_Click();
    void Command4_Click();
    // After the workbook window changed cells of this editor's sheets: the lists and boxes
    // are filled again from the cells, keeping the selected type and object.
    void refreshAfterWorkbookWindow();

    // Deleting objects and types.
    void IztriiObekt_Click();
    void IZTRIITIP_Click();
    void KillKartiniTip();
    void KillKartiniReklamaTip() { KillKartiniTip(); } // the advertising editor's name for it

    // The object's link fields, saving, the link-settings and server-path frames.
    void PutSarvar_Change();
    void ImeFile_Change();
    void writeLinkField(int field, const QString &text);
    void loadLinkFields(int row, int column);
    void Command1_Click();
    // Saves as the window closes; false when the save failed with changes not on disk and
    // the user keeps the editor open.
    bool saveOnClose();
    void Command2_Click();
    void CommandButton4_Click();
    void CommandButton5_Click();
    void CommandButton6_Click();

    // The site check: its window, and the object a finding names selected.
    void CommandProverka_Click();
    void selectFound(int typeColumn, int row, int slot);
    // Page generation.
    void CommandButton3_Click();
    void refreshWalk(GenerationProgress &progress);
    int generationSteps() const;
    void ZAPIHI_INDEX(GenerationProgress *progress = nullptr);

    // The caption's fixed beginning, then whether the workbook holds unsaved changes.
    void updateCaption();

    // The coordinates are read from m_at; every change goes through setCoordinate, which
    // keeps the hidden label of the same name showing it.
    using enum Coordinates::Name;
    int at(Coordinates::Name n) const { return m_at.value(n); }
    bool has(Coordinates::Name n) const { return m_at[n].has_value(); }
    void setCoordinate(Coordinates::Name n, std::optional<int> value);
    // Slot k's (0 to 3) picture name, "row_column"; EditorFailure without an object.
    QString slotPictureName(size_t k) const;
    QString folderPath(const QString &fileName) const;

    // Controls, named as the window names them (tests find them by objectName).
    ListBox *ListTip, *ListObekt;
    TitleBox *TextZaglavie;
    TextBox *TextTip, *TextObekt, *TextBox1, *TextBox2, *TextBox3, *TextBox4, *TextBox5,
        *PutSarvar, *ImeFile, *TextPUT;
    MemoBox *Text, *Text2;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label8, *Label9, *Label11, *Label12, *Label16;
    PictureFrame *Img, *ImgZnaiko;
    OptionButton *Op1, *Op2, *Op3, *Op4, *OpZaglavna;
    CheckBox *CheckBox1, *Check1;
    QPushButton *Publikuvane = nullptr; // uploads the site to its server (Publishing)
    Publishing *m_publishing = nullptr;
    QPushButton *DobaviTip, *IZTRIITIP, *DobaviObekt, *IztriiObekt, *CommandButton2, *CommandButton3,
        *CommandButton4, *CommandButton5, *CommandButton6, *CommandButton9, *CommandButton10, *CommandButton11,
        *CommandButton12, *CommandButton13, *CommandButton14, *CommandButton16, *CommandButton17,
        *CommandButton18, *CommandButton19, *Command1, *Command2, *Command3, *Command4, *CommandProverka;
    QGroupBox *Frame1, *Frame2, *Frame3;
    QTimer *Timer1;

private:
    const Variant &m_variant;
    Dialogs &m_dialogs;
    CommonDialog m_dialog;
    QString m_siteFolder;
    QPointer<QWidget> m_startWindow;
    QPointer<SiteCheckWindow> m_checkWindow;
    std::unique_ptr<PictureFolder> m_pictures;
    EditHistory *m_history = nullptr;
    std::shared_ptr<EditJournal> m_journalShare;
    EditJournal *m_journal = nullptr; // the workbook's, while this editor records into it
    OptionGroup m_options;
    std::array<OptionButton *, 4> m_slotOptions{};
    Coordinates m_at;
    std::array<QLabel *, Coordinates::Count> m_coordinateLabels{}; // mirror m_at, named KT, RT, ...

    std::shared_ptr<Application> m_excel;
    Workbook *m_workbook = nullptr;
    Sheet *m_catalogue = nullptr;
    Sheet *m_settings = nullptr;
    Sheet *m_otherSettings = nullptr;

    catalogue::ColumnMap m_columnMap;
    int m_currentTypeColumn = 0;
    TextTarget m_textTarget = TextTarget::None;
    int m_loading = 0;
    int m_newType = 0;
    int m_typeAdded = 0;
    int m_skipLoading = 0;
    int m_overFormatButtons = 0;
    int m_formatTarget = 0;
    int m_typePosition = 0;
    bool m_generating = false;
    WorkbookWindow *m_workbookWindow = nullptr;
    bool m_cellsChangedElsewhere = false;
    QSize m_sizeOverride;
    bool m_laidOut = false; // podredi has run once: later resizes lay the window out again
    bool m_fitPending = false;
    int m_fitTries = 0;
    void fitSoon();

    double m_middleWidth = 0, m_middleLeft = 0, m_frameHeight = 0, m_frameWidth = 0;

    QString m_currentPictureName, m_currentPicturePath, m_targetPath, m_chosenFile;
};

} // namespace veltor
