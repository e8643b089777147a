/*
 * Builds one editor window and routes every user action through it. buildControls creates each
 * control at a fixed pixel position of a 1024 x 768 design, and wireHandlers then connects each
 * control's user signal to its handler, so the pointers must exist first. Each handler runs inside
 * guarded, which opens a journal action, shows any failure as a message and then refreshes the
 * caption and the undo buttons. eventFilter turns key, mouse and focus events of boxes and lists
 * into handlers, and resize and move events lay the window out again and keep its frame on the
 * screen. setCoordinate keeps m_at and its hidden labels in step.
 */
#include "editor/editorwindow.h"

#include "appearance/picturedrops.h"
#include "appearance/pictureframe.h"
#include "editor/edithistory.h"
#include "editor/failure.h"
#include "platform/dialogs.h"
#include "publishing/publishing.h"
#include "workbook/application.h"
#include "workbook/editjournal.h"
#include "workbook/error.h"
#include "editor/picturefailures.h"
#include "workbook/picturefolder.h"
#include "workbook/workbook.h"

#include <QApplication>
#include <algorithm>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace veltor {

namespace {

// The captions in this file are UTF-8 string literals, and fromUtf8 reads their bytes as UTF-8 to
// make the QString.
QString S(const char *utf8) { return QString::fromUtf8(utf8); }

// The pictures of the caption-less buttons, drawn here so that the program carries no files.
QIcon drawnIcon(const std::function<void(QPainter &, const QRect &)> &draw)
{
    // The picture is 24 x 24, but `draw` gets the inner 20 x 20 rectangle at (2, 2), which leaves
    // a 2-pixel margin on each side. graphical shows the icon at 22 x 22, so Qt scales it.
    QPixmap pm(24, 24);
    // A new QPixmap's pixels are undefined until filled; the transparent fill leaves only the
    // drawn shapes visible.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, QRect(2, 2, 20, 20));
    return QIcon(pm);
}

// A bold 18-pixel "A" centred in the rectangle, for the font button.
QIcon letterIcon()
{
    return drawnIcon([](QPainter &p, const QRect &r) {
        QFont f = p.font();
        f.setBold(true);
        f.setPixelSize(18);
        p.setFont(f);
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("A"));
    });
}

// Three vertical colour bands with a black outline, for the letter-colour button.
QIcon colourIcon()
{
    return drawnIcon([](QPainter &p, const QRect &r) {
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        // With r 20 wide, r.width() / 3 is 6, so the bands start at x 2, 8 and 14 and are 7 wide
        // each. Neighbours overlap by one pixel, so the integer division leaves no gap between
        // them.
        for (int i = 0; i < 3; ++i)
            p.fillRect(QRect(r.x() + i * r.width() / 3, r.y(), r.width() / 3 + 1, r.height()), colours[i]);
        p.setPen(Qt::black);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    });
}

// A light page rectangle with a blue circle of radius 5, centred one pixel right of and below r's
// centre, for the page-colour button.
QIcon pageColourIcon()
{
    return drawnIcon([](QPainter &p, const QRect &r) {
        p.setPen(Qt::black);
        p.setBrush(QColor(255, 220, 120));
        p.drawRect(r.adjusted(0, 2, -1, -3));
        p.setBrush(QColor(80, 150, 230));
        p.drawEllipse(r.center() + QPoint(1, 1), 5, 5);
    });
}

// Sets the position and size in pixels relative to the parent widget; only buildControls calls it.
void place(QWidget *w, int x, int y, int width, int height)
{
    w->setGeometry(x, y, width, height);
}

} // namespace

// The picture folder is the site folder joined with the variant's picture folder name, using '/'.
EditorWindow::EditorWindow(const Variant &variant, Dialogs &dialogs, const QString &siteFolder, QWidget *startWindow)
    : QWidget(nullptr), m_variant(variant), m_dialogs(dialogs), m_dialog(dialogs), m_siteFolder(siteFolder),
      m_startWindow(startWindow),
      m_pictures(std::make_unique<PictureFolder>(siteFolder + QLatin1Char('/') + variant.pictureFolder))
{
    // The object name also keys this window's actions in the journal: guarded passes it to
    // beginAction and updateCaption passes it to canUndo and canRedo.
    setObjectName(variant.isAdvertising() ? QStringLiteral("FormR") : QStringLiteral("FormP"));
    setWindowTitle(variant.caption);
    // With tracking on, mouseMoveEvent arrives without a button pressed, so any move over the bare
    // window clears m_overFormatButtons.
    setMouseTracking(true);
    // buildControls must run before wireHandlers, which dereferences every control pointer it
    // creates.
    buildControls();
    wireHandlers();
    // Picture failures reported by PictureFailures go straight to showFailure, not through
    // guarded, so they open no journal action.
    connect(new PictureFailures(*m_pictures, this), &PictureFailures::failed, this,
            [this](const QString &description) { showFailure(description); });
}

EditorWindow::~EditorWindow()
{
    // Passes false because the destructor cannot tell whether the workbook was saved; an accepted
    // close has already called stopJournal(true).
    stopJournal(false);
}

// Every control gets this window or one of its frames as its Qt parent, so the window deletes
// them. What podredi does not move keeps the coordinates given here.
void EditorWindow::buildControls()
{
    // Design positions for a 1024 x 768 window; podredi moves and sizes what depends on the
    // window's size, the rest keeps these values.
    resize(1024, 768);

    // With Qt::TabFocus a click on the button does not take focus from the box being edited. No
    // FocusOut then reaches the filter, so the format buttons and TextObekt_LostFocus are not
    // triggered by the click.
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setFocusPolicy(Qt::TabFocus);
        return b;
    };
    // A caption-less button showing a 22 x 22 icon, with the tooltip as its only text.
    auto graphical = [&](const char *name, const QIcon &icon, const QString &tip) {
        auto *b = button(name, QString());
        b->setIcon(icon);
        b->setIconSize(QSize(22, 22));
        b->setToolTip(tip);
        return b;
    };
    // The parent is passed explicitly because some boxes live inside the frames rather than in the
    // window.
    auto text = [this](const char *name, QWidget *parent) {
        auto *t = new TextBox(parent);
        t->setObjectName(QLatin1String(name));
        return t;
    };
    auto label = [](const char *name, const QString &caption, QWidget *parent) {
        auto *l = new QLabel(caption, parent);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    // The style supplies the standard open, save and back icons used below.
    QStyle *st = style();

    // Top row: link picture, header-picture controls, the EXCEL button.
    ImgZnaiko = new PictureFrame(this);
    ImgZnaiko->setObjectName(QStringLiteral("ImgZnaiko"));
    // ImgZnaiko acts as a button; wireHandlers connects its clicked signal to ImgZnaiko_Click.
    ImgZnaiko->setCursor(Qt::PointingHandCursor);
    ImgZnaiko->setToolTip(S("Линк към друг сайт"));
    place(ImgZnaiko, 10, 4, 184, 40);

    // OpZaglavna joins the slot options in m_options below, so the header view is a sixth choice
    // beside the four slots.
    OpZaglavna = new OptionButton(S("ЗАГЛАВНА СНИМКА"), this);
    OpZaglavna->setObjectName(QStringLiteral("OpZaglavna"));
    place(OpZaglavna, 330, 8, 160, 24);
    CommandButton14 = graphical("CommandButton14", st->standardIcon(QStyle::SP_DialogOpenButton),
                                S("Смяна на заглавната снимка"));
    place(CommandButton14, 496, 4, 32, 32);
    CheckBox1 = new CheckBox(S("ТЕКСТ ВЪРХУ СНИМКА"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    place(CheckBox1, 534, 8, 180, 24);
    Check1 = new CheckBox(this);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setToolTip(S("Текстът като широка колона под заглавието"));
    place(Check1, 720, 10, 20, 20);
    // Check1 starts hidden.
    Check1->hide();
    Command4 = button("Command4", QStringLiteral("EXCEL"));
    place(Command4, 880, 6, 80, 28);

    // The font and colour buttons get only their size here: they start at the origin and hidden.
    CommandButton16 = graphical("CommandButton16", letterIcon(), S("Шрифт"));
    place(CommandButton16, 0, 0, 28, 28);
    CommandButton16->hide();
    CommandButton19 = graphical("CommandButton19", colourIcon(), S("Цвят на буквите"));
    place(CommandButton19, 0, 0, 28, 28);
    CommandButton19->hide();

    TextZaglavie = new TitleBox(this);
    TextZaglavie->setObjectName(QStringLiteral("TextZaglavie"));
    place(TextZaglavie, 205, 46, 614, 28);

    // Picture-slot row.
    const char *opNames[] = {"Op1", "Op2", "Op3", "Op4"};
    const char *slotButtonNames[] = {"CommandButton10", "CommandButton11", "CommandButton12", "CommandButton13"};
    QPushButton *slotButtons[4];
    // Slot i sits at x = 205 + 170 i with its button 92 px further right. For slot 2 (i = 1) the
    // option is at 375 and the button at 467, ending at 493, before slot 3's option at 545.
    for (int i = 0; i < 4; ++i) {
        auto *op = new OptionButton(S("СНИМКА-") + QString::number(i + 1), this);
        op->setObjectName(QLatin1String(opNames[i]));
        place(op, 205 + i * 170, 78, 92, 24);
        // Index i holds slot i + 1. wireHandlers relies on this, passing i + 1 to Op_Click.
        m_slotOptions[size_t(i)] = op;
        slotButtons[i] = graphical(slotButtonNames[i], st->standardIcon(QStyle::SP_DialogOpenButton),
                                   S("Слагане на снимка в СНИМКА-") + QString::number(i + 1));
        place(slotButtons[i], 297 + i * 170, 78, 26, 24);
    }
    Op1 = m_slotOptions[0];
    Op2 = m_slotOptions[1];
    Op3 = m_slotOptions[2];
    Op4 = m_slotOptions[3];
    // All five option buttons go into the one group; the userClicked handlers call selectQuietly
    // on it before running their handler.
    for (OptionButton *op : m_slotOptions)
        m_options.add(op);
    m_options.add(OpZaglavna);
    CommandButton10 = slotButtons[0];
    CommandButton11 = slotButtons[1];
    CommandButton12 = slotButtons[2];
    CommandButton13 = slotButtons[3];

    // Tracking lets plain mouse moves over the picture reach eventFilter, which clears
    // m_overFormatButtons there.
    Img = new PictureFrame(this);
    Img->setObjectName(QStringLiteral("Img"));
    Img->setMouseTracking(true);
    place(Img, 220, 106, 584, 438);

    // Left band: objects.
    Label8 = label("Label8", S("ОБЕКТИ"), this);
    place(Label8, 10, 88, 184, 18);
    ListObekt = new ListBox(this);
    ListObekt->setObjectName(QStringLiteral("ListObekt"));
    place(ListObekt, 10, 106, 184, 438);
    TextObekt = text("TextObekt", this);
    place(TextObekt, 10, 544, 184, 24);
    DobaviObekt = button("DobaviObekt", S("ДОБАВЯ ОБЕКТ"));
    place(DobaviObekt, 10, 568, 184, 28);
    IztriiObekt = button("IztriiObekt", S("ИЗТРИВА ОБЕКТ"));
    place(IztriiObekt, 10, 596, 184, 28);
    CommandButton2 = button("CommandButton2", S("ИЗТРИВА СНИМКА"));
    place(CommandButton2, 10, 624, 184, 28);
    CommandButton17 = graphical("CommandButton17", pageColourIcon(), S("Цвят на фона на страницата"));
    place(CommandButton17, 10, 658, 32, 32);
    Command1 = graphical("Command1", st->standardIcon(QStyle::SP_DialogSaveButton), S("Запис на работната книга"));
    place(Command1, 44, 658, 32, 32);
    CommandButton18 = graphical("CommandButton18", st->standardIcon(QStyle::SP_ArrowBack),
                                S("Връщане към редактирането"));
    place(CommandButton18, 78, 658, 32, 32);
    CommandButton18->hide();

    // Middle band: texts.
    Text = new MemoBox(this);
    Text->setObjectName(QStringLiteral("Text"));
    Text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff); // the text wraps
    place(Text, 205, 544, 614, 110);
    // Text2 lies over the right part of Img (x 524 to 800 inside Img's 220 to 804) and starts
    // hidden.
    Text2 = new MemoBox(this);
    Text2->setObjectName(QStringLiteral("Text2"));
    place(Text2, 524, 128, 276, 394);
    Text2->hide();

    // Right band: types.
    Label9 = label("Label9", S("ТИПОВЕ ОБЕКТИ"), this);
    place(Label9, 829, 88, 184, 18);
    ListTip = new ListBox(this);
    ListTip->setObjectName(QStringLiteral("ListTip"));
    place(ListTip, 829, 106, 184, 438);
    TextTip = text("TextTip", this);
    place(TextTip, 829, 544, 184, 24);
    DobaviTip = button("DobaviTip", S("ДОБАВЯ ТИП"));
    place(DobaviTip, 829, 568, 184, 28);
    IZTRIITIP = button("IZTRIITIP", S("ИЗТРИВА ТИП"));
    place(IZTRIITIP, 829, 596, 184, 28);
    CommandButton4 = button("CommandButton4", S("ПЪТ ДО СЪРВАР"));
    place(CommandButton4, 829, 624, 184, 28);
    CommandButton3 = button("CommandButton3", S("СЪЗДАВА HTML"));
    place(CommandButton3, 829, 658, 184, 32);
    Publikuvane = button("Publikuvane", S("ПУБЛИКУВАНЕ"));
    place(Publikuvane, 829, 694, 184, 32);
    // Publishing is a child of this window; the Publikuvane button starts it inside guarded.
    m_publishing = new Publishing(m_variant, m_dialogs, m_siteFolder, this);
    // Left column, under the page colour and save buttons: the right one is full.
    CommandProverka = button("CommandProverka", S("ПРОВЕРКА"));
    place(CommandProverka, 10, 694, 184, 28);

    // The object's link: server folder and file name, with examples.
    Frame3 = new QGroupBox(this);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    {
        auto *g = new QGridLayout(Frame3);
        g->setContentsMargins(8, 4, 8, 4);
        g->setVerticalSpacing(2);
        Label11 = label("Label11", S("Път до папката на СЪРВЪРА, където е разположен съответния файл :"), Frame3);
        PutSarvar = text("PutSarvar", Frame3);
        TextBox2 = text("TextBox2", Frame3);
        // An example address, read-only, shown next to the editable PutSarvar box.
        TextBox2->setText(QStringLiteral("http://www.example.com/stoki/"));
        TextBox2->setReadOnly(true);
        Label12 = label("Label12", S("Име на самия файл :"), Frame3);
        ImeFile = text("ImeFile", Frame3);
        TextBox3 = text("TextBox3", Frame3);
        TextBox3->setText(QStringLiteral("stoka1.html"));
        TextBox3->setReadOnly(true);
        g->addWidget(Label11, 0, 0, 1, 2);
        g->addWidget(PutSarvar, 1, 0);
        g->addWidget(TextBox2, 1, 1);
        g->addWidget(Label12, 2, 0, 1, 2);
        g->addWidget(ImeFile, 3, 0);
        g->addWidget(TextBox3, 3, 1);
        // A stretch of 3 to 2 gives the editable boxes three fifths of the width and the read-only
        // examples two fifths.
        g->setColumnStretch(0, 3);
        g->setColumnStretch(1, 2);
    }
    // Frame3 starts at y 654, where Text ends (544 + 110), so the link fields sit directly under
    // the big text box.
    place(Frame3, 202, 654, 620, 104);

    // Link to another site.
    Frame1 = new QGroupBox(S("НАСТРОЙКА НА ЛИНКА КЪМ ДРУГ САЙТ"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // Frame1 is shown over Img and other controls; auto-fill paints its background so they do not
    // show through.
    Frame1->setAutoFillBackground(true);
    {
        auto *g = new QGridLayout(Frame1);
        Command2 = new QPushButton(QStringLiteral("X"), Frame1);
        Command2->setObjectName(QStringLiteral("Command2"));
        Command2->setFixedSize(26, 24);
        Label3 = label("Label3", S("Линк към друг сайт:"), Frame1);
        TextBox4 = text("TextBox4", Frame1);
        Label4 = label("Label4", S("Текст при посочване с мишката:"), Frame1);
        TextBox5 = text("TextBox5", Frame1);
        Command3 = new QPushButton(S("Картинка за линка към друг сайт"), Frame1);
        Command3->setObjectName(QStringLiteral("Command3"));
        CommandButton9 = new QPushButton(S("ОК"), Frame1);
        CommandButton9->setObjectName(QStringLiteral("CommandButton9"));
        g->addWidget(Label3, 0, 0);
        g->addWidget(Command2, 0, 1, Qt::AlignRight);
        g->addWidget(TextBox4, 1, 0, 1, 2);
        g->addWidget(Label4, 2, 0, 1, 2);
        g->addWidget(TextBox5, 3, 0, 1, 2);
        g->addWidget(Command3, 4, 0);
        g->addWidget(CommandButton9, 4, 1);
    }
    place(Frame1, 282, 120, 460, 200);
    Frame1->hide();

    // Server path of the picture folder.
    Frame2 = new QGroupBox(m_variant.serverFrameCaption, this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Frame2->setAutoFillBackground(true);
    {
        auto *g = new QGridLayout(Frame2);
        Label2 = label("Label2", m_variant.serverFrameLabel2, Frame2);
        Label2->setWordWrap(true);
        Label1 = label("Label1", m_variant.serverFrameLabel1, Frame2);
        Label1->setWordWrap(true);
        TextBox1 = text("TextBox1", Frame2);
        TextBox1->setText(S("ПРИМЕР: http://www.example.com/papka/"));
        TextBox1->setReadOnly(true);
        TextPUT = text("TextPUT", Frame2);
        CommandButton5 = new QPushButton(S("ОК"), Frame2);
        CommandButton5->setObjectName(QStringLiteral("CommandButton5"));
        CommandButton6 = new QPushButton(S("ОТКАЗ"), Frame2);
        CommandButton6->setObjectName(QStringLiteral("CommandButton6"));
        g->addWidget(Label2, 0, 0, 1, 2);
        g->addWidget(Label1, 1, 0, 1, 2);
        g->addWidget(TextBox1, 2, 0, 1, 2);
        g->addWidget(TextPUT, 3, 0, 1, 2);
        g->addWidget(CommandButton5, 4, 0);
        g->addWidget(CommandButton6, 4, 1);
    }
    place(Frame2, 232, 120, 560, 220);
    Frame2->hide();

    // Coordinate labels: the current type, object and slot as decimal captions, mirroring m_at.
    for (int i = 0; i < Coordinates::Count; ++i) {
        const QByteArray name = Coordinates::name(Coordinates::Name(i)).toLatin1();
        m_coordinateLabels[size_t(i)] = label(name.constData(), QString(), this);
        m_coordinateLabels[size_t(i)]->hide();
    }

    // The name of the page being generated.
    Label16 = label("Label16", QString(), this);
    Label16->hide();

    // The timer is only configured here, not started. Its timeout runs Timer1_Timer inside guarded
    // as part of TextTip's typing step.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);

    // Its undo and redo signals are connected in wireHandlers, and updateCaption enables its
    // buttons.
    m_history = new EditHistory(this);

    // Both frames overlap controls created before them, such as Img, so they are raised to stay on
    // top when shown. Frame2 is raised last and so lies above Frame1.
    Frame1->raise();
    Frame2->raise();
}

// Each handler is kept on its control (onClick or onChange) and also connected to the control's
// user-only signal through guarded. Undo and redo are connected, and event filters are installed
// for the key and mouse handlers.
void EditorWindow::wireHandlers()
{
    // Keystrokes in one box make one undo step while they follow each other.
    auto userSignal = [this](auto *sender, auto signal, std::function<void()> handler) {
        // Only line and plain-text boxes pass their object name as the burst. Keystrokes in the
        // same box then join one journal step, while every other sender passes an empty burst and
        // makes a step per signal.
        const bool typing = qobject_cast<QLineEdit *>(sender) || qobject_cast<QPlainTextEdit *>(sender);
        const QString burst = typing ? sender->objectName() : QString();
        // `handler` and `burst` are captured by value, because the lambda outlives this call.
        connect(sender, signal, this, [this, handler, burst] { guarded(handler, burst); });
    };

    // The stored onClick or onChange is a second way to run the handler, separate from the user
    // signal. Text2 below shows the difference: its stored onChange passes false, its user signal
    // passes true.
    ListTip->onClick = [this] { ListTip_Click(); };
    userSignal(ListTip, &ListBox::userClicked, ListTip->onClick);
    TextTip->onChange = [this] { TextTip_Change(); };
    userSignal(TextTip, &QLineEdit::textEdited, TextTip->onChange);
    // Adding a type or an object and typing its name are one step.
    connect(DobaviTip, &QPushButton::clicked, this, [this] { guarded([this] { DobaviTip_Click(); }, TextTip->objectName()); });
    // The timer's selection of a new type belongs to the typing of its name.
    connect(Timer1, &QTimer::timeout, this, [this] { guarded([this] { Timer1_Timer(); }, TextTip->objectName()); });

    ListObekt->onClick = [this] { ListObekt_Click(); };
    userSignal(ListObekt, &ListBox::userClicked, ListObekt->onClick);
    TextObekt->onChange = [this] { TextObekt_Change(); };
    userSignal(TextObekt, &QLineEdit::textEdited, TextObekt->onChange);
    connect(DobaviObekt, &QPushButton::clicked, this,
            [this] { guarded([this] { DobaviObekt_Click(); }, TextObekt->objectName()); });

    // `i` is captured by value, so each option keeps its own slot number, i + 1.
    for (int i = 0; i < 4; ++i) {
        OptionButton *op = m_slotOptions[size_t(i)];
        op->onClick = [this, i] { Op_Click(i + 1); };
        connect(op, &OptionButton::userClicked, this, [this, op] {
            // The group's selection is set before the handler runs, so Op_Click already sees this
            // option selected.
            m_options.selectQuietly(op);
            guarded(op->onClick);
        });
    }
    userSignal(CommandButton10, &QPushButton::clicked, [this] { slotButton_Click(1); });
    userSignal(CommandButton11, &QPushButton::clicked, [this] { slotButton_Click(2); });
    userSignal(CommandButton12, &QPushButton::clicked, [this] { slotButton_Click(3); });
    userSignal(CommandButton13, &QPushButton::clicked, [this] { slotButton_Click(4); });
    userSignal(CommandProverka, &QPushButton::clicked, [this] { CommandProverka_Click(); });
    // PictureDrops watches Img and the four slot buttons and reports the slot and the file. The
    // lambda captures by reference, which is sound because guarded runs it before returning.
    auto *drops = new PictureDrops(Img, {CommandButton10, CommandButton11, CommandButton12, CommandButton13}, this);
    connect(drops, &PictureDrops::pictureArrived, this,
            [this](int slot, const QString &file) { guarded([&] { pictureArrived(slot, file); }); });
    userSignal(CommandButton2, &QPushButton::clicked, [this] { CommandButton2_Click(); });
    OpZaglavna->onClick = [this] { OpZaglavna_Click(); };
    connect(OpZaglavna, &OptionButton::userClicked, this, [this] {
        m_options.selectQuietly(OpZaglavna);
        guarded(OpZaglavna->onClick);
    });
    TextZaglavie->onChange = [this] { TextZaglavie_Change(); };
    userSignal(TextZaglavie, &QLineEdit::textEdited, TextZaglavie->onChange);
    Text->onChange = [this] { Text_Change(); };
    userSignal(Text, &MemoBox::userChanged, Text->onChange);
    Text2->onChange = [this] { Text2_Change(false); };
    // The user signal marks the change as typed; the stored onChange, used otherwise, marks it as
    // not typed.
    userSignal(Text2, &MemoBox::userChanged, [this] { Text2_Change(true); });

    userSignal(IztriiObekt, &QPushButton::clicked, [this] { IztriiObekt_Click(); });
    userSignal(IZTRIITIP, &QPushButton::clicked, [this] { IZTRIITIP_Click(); });

    PutSarvar->onChange = [this] { PutSarvar_Change(); };
    userSignal(PutSarvar, &QLineEdit::textEdited, PutSarvar->onChange);
    ImeFile->onChange = [this] { ImeFile_Change(); };
    userSignal(ImeFile, &QLineEdit::textEdited, ImeFile->onChange);
    userSignal(Command1, &QPushButton::clicked, [this] { Command1_Click(); });
    userSignal(Command2, &QPushButton::clicked, [this] { Command2_Click(); });
    userSignal(ImgZnaiko, &PictureFrame::clicked, [this] { ImgZnaiko_Click(); });
    userSignal(CommandButton9, &QPushButton::clicked, [this] { CommandButton9_Click(); });
    TextBox4->onChange = [this] { TextBox4_Change(); };
    userSignal(TextBox4, &QLineEdit::textEdited, TextBox4->onChange);
    TextBox5->onChange = [this] { TextBox5_Change(); };
    userSignal(TextBox5, &QLineEdit::textEdited, TextBox5->onChange);
    userSignal(Command3, &QPushButton::clicked, [this] { Command3_Click(); });
    userSignal(CommandButton14, &QPushButton::clicked, [this] { CommandButton14_Click(); });
    userSignal(CommandButton4, &QPushButton::clicked, [this] { CommandButton4_Click(); });
    userSignal(CommandButton5, &QPushButton::clicked, [this] { CommandButton5_Click(); });
    userSignal(CommandButton6, &QPushButton::clicked, [this] { CommandButton6_Click(); });
    userSignal(CommandButton3, &QPushButton::clicked, [this] { CommandButton3_Click(); });
    userSignal(Publikuvane, &QPushButton::clicked, [this] { m_publishing->start(); });
    userSignal(CommandButton16, &QPushButton::clicked, [this] { CommandButton16_Click(); });
    userSignal(CommandButton19, &QPushButton::clicked, [this] { CommandButton19_Click(); });
    userSignal(CommandButton17, &QPushButton::clicked, [this] { CommandButton17_Click(); });
    userSignal(CommandButton18, &QPushButton::clicked, [this] { UnPrevu(); });
    userSignal(Command4, &QPushButton::clicked, [this] { Command4_Click(); });

    CheckBox1->onClick = [this] { CheckBox1_Click(); };
    userSignal(CheckBox1, &QCheckBox::clicked, CheckBox1->onClick);
    Check1->onClick = [this] { Check1_Click(); };
    userSignal(Check1, &QCheckBox::clicked, Check1->onClick);

    // Undo and redo are connected directly rather than through guarded. They open no journal
    // action, so an undo is not itself recorded as a step.
    connect(m_history, &EditHistory::undoRequested, this, [this] { undoStep(false); });
    connect(m_history, &EditHistory::redoRequested, this, [this] { undoStep(true); });

    // The list filters go on the viewports because a scroll area's mouse events arrive at its
    // viewport.
    TextTip->installEventFilter(this);
    TextObekt->installEventFilter(this);
    ListTip->viewport()->installEventFilter(this);
    ListObekt->viewport()->installEventFilter(this);
    CommandButton16->installEventFilter(this);
    CommandButton19->installEventFilter(this);
    Img->installEventFilter(this);
    // For Text and Text2 both the widget and its viewport are watched: mouse releases arrive at
    // the viewport, focus changes at the widget.
    for (QObject *area : {static_cast<QObject *>(Text), static_cast<QObject *>(Text->viewport()),
                          static_cast<QObject *>(TextZaglavie), static_cast<QObject *>(Text2),
                          static_cast<QObject *>(Text2->viewport())})
        area->installEventFilter(this);
}

// The journal pointer is copied first, so endAction reaches the same journal that beginAction
// opened, even if the handler starts or stops recording.
void EditorWindow::guarded(const std::function<void()> &handler, const QString &burst)
{
    EditJournal *journal = m_journal;
    if (journal)
        journal->beginAction(objectName(), burst);
    // The scope guard runs after the catch blocks, so a failure message is shown while the action
    // is still open. The caption and undo buttons then reflect the finished step, and the guard
    // also runs if an uncaught exception leaves.
    const auto done = qScopeGuard([this, journal] {
        if (journal)
            journal->endAction();
        updateCaption();
    });
    try {
        handler();
    } catch (const DialogCancelled &) {
        // A dialog cancelled with the cancellation setting on ends the command quietly.
    } catch (const WorkbookError &e) {
        showFailure(e.description());
    } catch (const EditorFailure &e) {
        showFailure(e.description());
    } catch (const std::exception &e) {
        showFailure(QString::fromUtf8(e.what()));
    }
}

// The title gets a suffix only while a workbook is connected and modified. Undo and redo are
// enabled only while recording, and only for this window's own steps.
void EditorWindow::updateCaption()
{
    const bool unsaved = m_workbook && m_workbook->isModified();
    setWindowTitle(unsaved ? m_variant.caption + QStringLiteral(" (незаписани промени)") : m_variant.caption);
    m_history->setAvailable(m_journal && m_journal->canUndo(objectName()), m_journal && m_journal->canRedo(objectName()));
}

// The fixed second paragraph tells the user the editor stays open and what was entered is kept.
void EditorWindow::showFailure(const QString &description)
{
    m_dialogs.message(description + S("\n\nДействието не е довършено. Редакторът остава отворен и "
                                      "всичко въведено дотук е запазено в работната книга."),
                      S("ГРЕШКА"), MessageButtons::Ok, MessageIcon::Critical);
}

// Every path ends by returning the base class result, so the filter only watches and each event
// still reaches its own widget.
bool EditorWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type t = event->type();
    if (watched == TextTip) {
        if (t == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Both Return and keypad Enter finish the type name; every key release also runs
            // TextTip_KeyUp.
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                guarded([this] { TextTip_Enter(); });
        } else if (t == QEvent::KeyRelease) {
            guarded([this] { TextTip_KeyUp(); });
        }
    } else if (watched == TextObekt && TextObekt->isEnabled()) { // a disabled box still shows its events here
        if (t == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            guarded([this, key] { TextObekt_KeyDown(key); });
        } else if (t == QEvent::MouseButtonPress) {
            // Mouse presses here and on ListTip run outside guarded: they open no journal action
            // and their exceptions are not caught here.
            TextObekt_MouseDown();
        } else if (t == QEvent::MouseButtonRelease) {
            guarded([this] { TextObekt_MouseUp(); });
        } else if (t == QEvent::FocusOut) {
            guarded([this] { TextObekt_LostFocus(); });
        }
    } else if (watched == ListTip->viewport()) {
        if (t == QEvent::MouseButtonPress)
            ListTip_MouseDown();
        else if (t == QEvent::MouseButtonRelease)
            guarded([this] { ListTip_MouseUp(); });
    } else if (watched == ListObekt->viewport()) {
        if (t == QEvent::MouseButtonRelease)
            guarded([this] { ListObekt_MouseUp(); });
        else if (t == QEvent::MouseButtonDblClick)
            guarded([this] { ListObekt_DblClick(); });
    } else if (watched == Text->viewport() || watched == TextZaglavie || watched == Text2->viewport()) {
        if (t == QEvent::MouseButtonRelease) {
            // Target 1 is Text, 2 TextZaglavie and 3 Text2, passed to showFormatButtons with the
            // matching widget.
            const int target = watched == Text->viewport() ? 1 : watched == TextZaglavie ? 2 : 3;
            QWidget *area = target == 1 ? static_cast<QWidget *>(Text)
                : target == 2           ? static_cast<QWidget *>(TextZaglavie)
                                        : static_cast<QWidget *>(Text2);
            guarded([this, area, target] { showFormatButtons(area, target); });
        } else if (t == QEvent::FocusOut && watched == TextZaglavie) {
            hideFormatButtons();
        }
    } else if ((watched == Text || watched == Text2) && t == QEvent::FocusOut) {
        hideFormatButtons();
    } else if (watched == CommandButton16 || watched == CommandButton19) {
        // Set to 1 while the pointer is over the format buttons. A move over Img or the bare
        // window sets it back to 0.
        if (t == QEvent::Enter || t == QEvent::MouseMove)
            m_overFormatButtons = 1;
    } else if (watched == Img) {
        if (t == QEvent::MouseMove)
            m_overFormatButtons = 0;
    }
    return QWidget::eventFilter(watched, event);
}

// This only receives moves that no child took; mouse tracking on the window delivers them without
// a pressed button.
void EditorWindow::mouseMoveEvent(QMouseEvent *event)
{
    m_overFormatButtons = 0;
    QWidget::mouseMoveEvent(event);
}

void EditorWindow::closeEvent(QCloseEvent *event)
{
    // The generation's walk lets the window paint; it is not closed under the walk.
    if (m_generating) {
        event->ignore();
        return;
    }
    // A failed save the user chose not to abandon keeps the window open; the caption is refreshed
    // to show the changes that remain.
    if (!saveOnClose()) {
        updateCaption();
        event->ignore();
        return;
    }
    // The timer is stopped before the journal, so Timer1_Timer cannot run after recording ends.
    // The start window is reshown only if it still exists; the QPointer is null otherwise.
    Timer1->stop();
    stopJournal(true);
    updateCaption();
    if (m_startWindow)
        m_startWindow->show();
    event->accept();
}

void EditorWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Relayout waits until podredi has run once and no load is in progress (m_loading counts
    // nested loads).
    if (m_laidOut && m_loading == 0)
        relayout();
    fitSoon();
}

void EditorWindow::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    fitSoon();
}

// Restored from maximised, the window would get back the whole available area as its inside
// and its title bar would leave the screen; a window the manager placed partly off the screen
// comes back too. Checked once the window system has settled the change.
void EditorWindow::fitSoon()
{
    // At most one check is queued. Hidden, maximised, minimised or full-screen windows are left
    // alone.
    if (m_fitPending || !isVisible() || windowState() != Qt::WindowNoState)
        return;
    m_fitPending = true;
    // A zero-delay timer runs the check after the current event, once the window system has
    // applied the change.
    QTimer::singleShot(0, this, [this] {
        m_fitPending = false;
        fitInsideScreen();
    });
}

// Worked example: available area 0, 0, 1920 x 1040 with borders of 8 left, right and bottom and 31
// on top, and a 1024 x 768 inside at 1000, 300. The room is x 8 to 1911 and y 31 to 1031, so left
// is clamped to at most 888 and top to at most 264.
void EditorWindow::fitInsideScreen()
{
    if (!screen() || windowState() != Qt::WindowNoState)
        return;
    const QRect available = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    if (available.contains(frame))
        return;
    const QMargins border(geometry().left() - frame.left(), geometry().top() - frame.top(),
                          frame.right() - geometry().right(), frame.bottom() - geometry().bottom());
    QRect inside = geometry();
    // The size is bounded to the room first. This keeps room.right() - width + 1 at or above
    // room.left(), which std::clamp needs for a valid range.
    inside.setSize(inside.size().boundedTo(available.marginsRemoved(border).size()));
    // Moved by its frame so that the frame's corner lands inside the area.
    const QRect room = available.marginsRemoved(border);
    inside.moveLeft(std::clamp(inside.left(), room.left(), room.right() - inside.width() + 1));
    inside.moveTop(std::clamp(inside.top(), room.top(), room.bottom() - inside.height() + 1));
    setGeometry(inside);
    // A busy window manager may still be restoring the window and ignore the request: looked
    // at again a little later, a few times.
    if (++m_fitTries < 8)
        QTimer::singleShot(250, this, [this] { fitInsideScreen(); });
}

// Every change of a coordinate goes through here, so the hidden label of the same index always
// shows m_at's caption for it.
void EditorWindow::setCoordinate(Coordinates::Name n, std::optional<int> value)
{
    m_at[n] = value;
    m_coordinateLabels[size_t(n)]->setText(m_at.caption(n));
}

// Slot k's row and column coordinates come from the SlotRows and SlotColumns tables, and
// PictureFolder builds the name from them.
QString EditorWindow::slotPictureName(size_t k) const
{
    return PictureFolder::pictureName(at(Coordinates::SlotRows[k]), at(Coordinates::SlotColumns[k]));
}

// Joins the picture folder's path and the file name with '/'.
QString EditorWindow::folderPath(const QString &fileName) const
{
    return m_pictures->path() + QLatin1Char('/') + fileName;
}

} // namespace veltor
