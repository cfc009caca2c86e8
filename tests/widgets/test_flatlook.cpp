/*
 * Tests the flat look in layers, from computed lines to painted pixels. The divider tests compare
 * lists of strokes and pixel runs without painting. The walk tests build a fresh Window with many
 * kinds of control, run Flattener over it and ask IsFlattened about its controls. The header, text
 * box and button tests paint into images and compare chosen pixels with palette colours or with
 * each other; those that grab shown widgets process events first, so that layout and focus have
 * settled.
 */
#include "flatdividers.h"
#include "flatlook.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zuv;

namespace {

QPoint P(int x, int y) { return QPoint(x, y); }

// --- divider geometry ------------------------------------------------------------

TEST(FlatDividers, NoColumnsDrawOnlyTheFaceLineAlongTheBottom) {
  // The face line lies two pixels above the height, at 20 - 2 = 18, and starts one pixel in.
  const QList<FlatStroke> s = FlatHeaderStrokes(200, 20, {});
  ASSERT_EQ(s.size(), 1);
  EXPECT_EQ(s[0], (FlatStroke{FlatPen::Face, {P(1, 18), P(200, 18)}}));
}

TEST(FlatDividers, EachColumnGetsItsFaceAndShadowLinesAtItsEdges) {
  // For a column from a to b, the face line runs from a + 1 to b - 2 and the shadow line from a to
  // b - 1: the second column, 50 to 80, gives 51, 78 and 50, 79. The filler starts at 80 + 1. End
  // points are not painted, so the shadow has to aim at -1 to reach row 0, while the face line
  // stops at row 1.
  const QList<FlatStroke> s = FlatHeaderStrokes(200, 20, {{50, false}, {30, false}});
  const QList<FlatStroke> want = {
      {FlatPen::Face, {P(1, 18), P(48, 18), P(48, 0)}},
      {FlatPen::Shadow, {P(0, 19), P(49, 19), P(49, -1)}},
      {FlatPen::Face, {P(51, 18), P(78, 18), P(78, 0)}},
      {FlatPen::Shadow, {P(50, 19), P(79, 19), P(79, -1)}},
      {FlatPen::Face, {P(81, 18), P(200, 18)}},
  };
  EXPECT_EQ(s, want);
}

TEST(FlatDividers, PressedColumnSkippedColumnAndFullHeader) {
  struct Case {
    const char* what;
    int right;
    QList<FlatHeaderColumn> columns;
    QList<FlatStroke> want;
  } cases[] = {
      {"the pressed column is drawn in the highlight colour, the others in shadow",
       100,
       {{40, true}, {40, false}},
       {{FlatPen::Face, {P(1, 18), P(38, 18), P(38, 0)}},
        {FlatPen::Highlight, {P(0, 19), P(39, 19), P(39, -1)}},
        {FlatPen::Face, {P(41, 18), P(78, 18), P(78, 0)}},
        {FlatPen::Shadow, {P(40, 19), P(79, 19), P(79, -1)}},
        {FlatPen::Face, {P(81, 18), P(100, 18)}}}},
      {"a column that could not be asked takes no room",
       100,
       {{40, false, false}, {30, false}},
       {{FlatPen::Face, {P(1, 18), P(28, 18), P(28, 0)}},
        {FlatPen::Shadow, {P(0, 19), P(29, 19), P(29, -1)}},
        {FlatPen::Face, {P(31, 18), P(100, 18)}}}},
      {"columns wider together than the header: no filler line",
       60,
       {{40, false}, {40, false}},
       {{FlatPen::Face, {P(1, 18), P(38, 18), P(38, 0)}},
        {FlatPen::Shadow, {P(0, 19), P(39, 19), P(39, -1)}},
        {FlatPen::Face, {P(41, 18), P(78, 18), P(78, 0)}},
        {FlatPen::Shadow, {P(40, 19), P(79, 19), P(79, -1)}}}},
      {"columns that exactly fill the header: no filler line",
       80,
       {{80, false}},
       {{FlatPen::Face, {P(1, 18), P(78, 18), P(78, 0)}}, {FlatPen::Shadow, {P(0, 19), P(79, 19), P(79, -1)}}}},
  };
  // The filler line depends on the widths that count: 80 of 100 leaves one from 81, while 80 of 80
  // or of 60 leaves none. In the second case the first column is not counted, so the next one
  // starts at 0 and its face line turns up at 30 - 2 = 28. Columns beyond the right end are not
  // clipped: with a header of 60, lines still reach 79.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(FlatHeaderStrokes(c.right, 20, c.columns), c.want);
  }
}

// The first piece leaves out the corner at 49 and the second paints it as its own start, so the
// corner is neither missed nor painted twice. The upward piece aims at -1 and therefore ends on
// row 0.
TEST(FlatDividers, StrokesLeaveTheirEndPointsUnpainted) {
  // LineTo semantics: every piece stops one pixel short of its end point.
  EXPECT_EQ(StrokePixelRuns({FlatPen::Shadow, {P(0, 19), P(49, 19), P(49, -1)}}),
            (QList<PixelRun>{{P(0, 19), P(48, 19)}, {P(49, 19), P(49, 0)}}));
  EXPECT_EQ(StrokePixelRuns({FlatPen::Face, {P(81, 18), P(200, 18)}}), (QList<PixelRun>{{P(81, 18), P(199, 18)}}));
  // A piece of no length paints nothing; a backwards piece runs backwards.
  EXPECT_TRUE(StrokePixelRuns({FlatPen::Face, {P(5, 5), P(5, 5)}}).isEmpty());
  EXPECT_EQ(StrokePixelRuns({FlatPen::Face, {P(3, 18), P(0, 18)}}), (QList<PixelRun>{{P(3, 18), P(1, 18)}}));
}

// --- control types and the walk -----------------------------------------------------

TEST(FlatLook, ControlTypesFromTheirQtClass) {
  QWidget w;
  auto* tree = new QTreeView(&w);
  // The hidden header is what makes this a TreeView; the QTreeWidget below shows its header and
  // counts as a ListView.
  tree->setHeaderHidden(true);
  auto* table = new QTableView(&w);
  auto* treeList = new QTreeWidget(&w);
  auto* named = new QComboBox(&w);
  // A type set by hand goes before the one the class would give.
  SetControlType(named, QStringLiteral("DriveListBox"));
  auto* area = new QScrollArea(&w);
  auto* lone = new QScrollBar(Qt::Vertical, &w);
  auto* loneH = new QScrollBar(Qt::Horizontal, &w);
  struct Case {
    QWidget* control;
    const char* type;
  } cases[] = {
      {new QLineEdit(&w), "TextBox"},
      {new QPlainTextEdit(&w), "TextBox"},
      {new QSpinBox(&w), "UpDown"},
      {new QComboBox(&w), "ComboBox"},
      {named, "DriveListBox"},
      {new QListWidget(&w), "ListBox"},
      {tree, "TreeView"},
      {table, "ListView"},
      {treeList, "ListView"},
      {lone, "VScrollBar"},
      {loneH, "HScrollBar"},
      {area->verticalScrollBar(), ""},
      {new QWidget(&w), ""},
  };
  // The scroll area's own bar is of the same class as the lone bars but has no type, since it is
  // part of another control.
  for (const Case& c : cases) EXPECT_EQ(ControlTypeOf(c.control), QString::fromLatin1(c.type)) << c.type;
}

// A window with one control of every kind, some inside containers.
struct Window {
  // Ten of the controls sit in a plain widget, so the walk must go down through containers to find
  // them. They are created without a parent; the layout gives them to the box, and they are
  // destroyed with w.
  Window() {
    auto* box = new QWidget(&w);
    auto* layout = new QVBoxLayout(box);
    edit = new QLineEdit;
    combo = new QComboBox;
    imageCombo = new QComboBox;
    SetControlType(imageCombo, QStringLiteral("ImageCombo"));
    drives = new QComboBox;
    SetControlType(drives, QStringLiteral("DriveListBox"));
    spin = new QSpinBox;
    list = new QListWidget;
    tree = new QTreeView;
    tree->setHeaderHidden(true);
    listView = new QTreeWidget;
    listView->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("File")});
    scroll = new QScrollBar(Qt::Vertical);
    // Typed as a ListView but built on a list without a header, so that flattening it has to fail.
    noHeader = new QListWidget;
    SetControlType(noHeader, QStringLiteral("ListView"));
    for (QWidget* c : {static_cast<QWidget*>(edit), static_cast<QWidget*>(combo), static_cast<QWidget*>(imageCombo),
                       static_cast<QWidget*>(drives), static_cast<QWidget*>(spin), static_cast<QWidget*>(list),
                       static_cast<QWidget*>(tree), static_cast<QWidget*>(listView), static_cast<QWidget*>(scroll),
                       static_cast<QWidget*>(noHeader)})
      layout->addWidget(c);
    // A child window inside and a control with a member of its own.
    mdi = new QMdiArea(&w);
    mdiEdit = new QLineEdit;
    mdi->addSubWindow(mdiEdit);
    own = new QWidget(&w);
    ownEdit = new QLineEdit(own);
    // The empty type list flattens nothing, but this call leaves the widget with a flattener of
    // its own. A later walk over w must then pass it by, and the line edit inside it as well.
    Flattener(own, FlatProfile{{}, false, false});
  }
  QWidget w;
  QLineEdit* edit;
  QComboBox* combo;
  QComboBox* imageCombo;
  QComboBox* drives;
  QSpinBox* spin;
  QListWidget* list;
  QTreeView* tree;
  QTreeWidget* listView;
  QScrollBar* scroll;
  QListWidget* noHeader;
  QMdiArea* mdi;
  QLineEdit* mdiEdit;
  QWidget* own;
  QLineEdit* ownEdit;
};

TEST(FlatLook, EachWindowFlattensTheTypesOfItsRow) {
  struct Case {
    FlatWindow window;
    const char* flat;  // e, c, i, d, s, l, t, v (list view), b (scroll bar)
  } cases[] = {
      {FlatWindow::Main, "ecidslb"},
      {FlatWindow::Document, "ecidslbv"},
      {FlatWindow::Settings, "ecdslv"},
      {FlatWindow::Search, "ecislv"},
      {FlatWindow::FolderProperties, "ecisl"},
      {FlatWindow::AddingWizard, "ecdslt"},
      {FlatWindow::StartWindow, "v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flat);
    // Each row gets a new window, since flattening changes the controls it touches.
    Window x;
    const QString flat = QString::fromLatin1(c.flat);
    // The last argument turns the option on, so that rows depending on it flatten too.
    const int n = Flattener(&x.w, c.window, true);
    // The count has to match the number of letters. For the start window that is 1, although two
    // controls are typed ListView: the one without a header does not count.
    EXPECT_EQ(n, flat.size());
    EXPECT_EQ(IsFlattened(x.edit), flat.contains(u'e'));
    EXPECT_EQ(IsFlattened(x.combo), flat.contains(u'c'));
    EXPECT_EQ(IsFlattened(x.imageCombo), flat.contains(u'i'));
    EXPECT_EQ(IsFlattened(x.drives), flat.contains(u'd'));
    EXPECT_EQ(IsFlattened(x.spin), flat.contains(u's'));
    EXPECT_EQ(IsFlattened(x.list), flat.contains(u'l'));
    EXPECT_EQ(IsFlattened(x.tree), flat.contains(u't'));
    EXPECT_EQ(IsFlattened(x.listView), flat.contains(u'v'));
    EXPECT_EQ(FlatListHeader::hasStaticEdge(x.listView), flat.contains(u'v'));
    EXPECT_EQ(IsFlattened(x.scroll), flat.contains(u'b'));
    // A list view without a header is skipped (error 26020), the window goes on.
    EXPECT_FALSE(IsFlattened(x.noHeader));
    // Child windows and controls with their own member are not walked.
    EXPECT_FALSE(IsFlattened(x.mdiEdit));
    EXPECT_FALSE(IsFlattened(x.ownEdit));
    // Nor are the parts of a control (the list view's own scroll bars).
    EXPECT_FALSE(IsFlattened(x.listView->verticalScrollBar()));
  }
}

TEST(FlatLook, RowsThatDependOnTheOptionKeepTheStandardLookWhileItIsOff) {
  for (FlatWindow only : {FlatWindow::Settings, FlatWindow::Search, FlatWindow::NameSelection,
                          FlatWindow::FolderProperties, FlatWindow::FileDialogHost, FlatWindow::Export,
                          FlatWindow::Import, FlatWindow::AddingWizard}) {
    EXPECT_TRUE(FlatProfileOf(only).onlyWithFlattenControls);
    Window x;
    // The option is off here, so the call must return 0 and leave the controls alone.
    EXPECT_EQ(Flattener(&x.w, only, false), 0);
    EXPECT_FALSE(IsFlattened(x.edit));
    EXPECT_FALSE(IsFlattened(x.listView));
  }
  for (FlatWindow always : {FlatWindow::Main, FlatWindow::Document, FlatWindow::FolderFinder, FlatWindow::AudioCd,
                            FlatWindow::ValuePicker, FlatWindow::MissingMedium, FlatWindow::RenamerOptions,
                            FlatWindow::RenamerCounter, FlatWindow::FileAddingList, FlatWindow::StartWindow,
                            FlatWindow::NewsBar}) {
    EXPECT_FALSE(FlatProfileOf(always).onlyWithFlattenControls);
    Window x;
    // Only a count above 0 is asked for, because these rows flatten different sets of types.
    EXPECT_GT(Flattener(&x.w, always, false), 0);
  }
}

// --- FlatListHeader --------------------------------------------------------------

TEST(FlatHeader, AttachFindsTheHeaderOrRaisesTheNoHeaderError) {
  QListWidget plain;
  FlatListHeader h;
  FlatError e;
  EXPECT_FALSE(h.Attach(&plain, &e));
  EXPECT_FALSE(h.attached());
  EXPECT_EQ(e.number, 26020);
  EXPECT_TRUE(e.source.endsWith(QLatin1String(".cFlatHeader"))) << e.source.toStdString();
  // Something has to stand before the dot in the source.
  EXPECT_FALSE(e.source.startsWith(u'.'));
  EXPECT_EQ(e.description, QStringLiteral("Invalid Window Passed to cFlatHeader - no header control detected."));

  // The header itself may be given; a second Attach leaves only the second
  // header hooked.
  QTableView first, second;
  EXPECT_TRUE(h.Attach(first.horizontalHeader()));
  EXPECT_EQ(h.header(), first.horizontalHeader());
  EXPECT_TRUE(h.Attach(&second));
  EXPECT_EQ(h.header(), second.horizontalHeader());
  // The state is asked of the view, even though the first Attach was given only its header.
  EXPECT_FALSE(IsFlattened(&first));
  EXPECT_TRUE(IsFlattened(&second));
  h.Detach();
  EXPECT_FALSE(IsFlattened(&second));
  h.Detach();  // detached: nothing happens
  EXPECT_FALSE(h.attached());
}

TEST(FlatHeader, ThinBorderSwapsTheSunkenEdgeAndFalseBringsItBack) {
  QTreeWidget list;
  EXPECT_TRUE(FlatListHeader::hasClientEdge(&list));
  EXPECT_FALSE(FlatListHeader::hasStaticEdge(&list));
  FlatListHeader::ThinBorder(&list, true);
  EXPECT_FALSE(FlatListHeader::hasClientEdge(&list));
  EXPECT_TRUE(FlatListHeader::hasStaticEdge(&list));
  EXPECT_EQ(list.frameWidth(), 1);
  FlatListHeader::ThinBorder(&list, false);
  // Turning the border off restores the sunken edge but does not remove the thin one, so both are
  // reported from here on.
  EXPECT_TRUE(FlatListHeader::hasClientEdge(&list));
  EXPECT_TRUE(FlatListHeader::hasStaticEdge(&list));
}

// Renders one header section through the header's style.
QImage RenderSection(QHeaderView* header, const QRect& r, bool pressed) {
  // The image goes on past the section's right end, so that a test can see paint spilling over.
  // For a section from 10 to 59 it is 79 wide, and the pixel at 65 must keep the magenta fill.
  QImage img(r.right() + 20, r.bottom() + 1, QImage::Format_RGB32);
  img.fill(Qt::magenta);
  QPainter p(&img);
  QStyleOptionHeader opt;
  opt.initFrom(header);
  opt.rect = r;
  opt.state |= QStyle::State_Raised;
  if (pressed) opt.state |= QStyle::State_Sunken;
  // Drawing goes through whatever style the header has at that moment, so the same call shows the
  // flat section while attached and the standard one after Detach.
  header->style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, header);
  return img;
}

TEST(FlatHeader, DrawnSectionsCarryTheDividersAndThePressedOneIsInverted) {
  QTableView table;
  FlatListHeader h;
  ASSERT_TRUE(h.Attach(&table));
  QHeaderView* header = table.horizontalHeader();
  const QPalette pal = header->palette();
  const QRgb face = pal.color(QPalette::Button).rgb();
  const QRgb shadow = pal.color(QPalette::Dark).rgb();
  const QRgb light = pal.color(QPalette::Light).rgb();
  // A column from x = 10 to 60 (exclusive), 20 pixels high.
  const QRect r(10, 0, 50, 20);
  // In the notes below, b is the first pixel right of the column, 10 + 50 = 60, and bottom is 20.
  // The outer lines are therefore at 59 and 19, the covered inner ones at 58 and 18.
  const QImage normal = RenderSection(header, r, false);
  EXPECT_EQ(normal.pixel(59, 10), shadow);  // right line at b - 1
  EXPECT_EQ(normal.pixel(30, 19), shadow);  // bottom line at bottom - 1
  EXPECT_EQ(normal.pixel(58, 10), face);    // inner shading painted over at b - 2
  EXPECT_EQ(normal.pixel(30, 18), face);    // ... and at bottom - 2
  EXPECT_EQ(normal.pixel(30, 0), light);    // the top of the raised edge stays
  EXPECT_EQ(normal.pixel(65, 10), QColor(Qt::magenta).rgb());  // nothing beyond the column
  // Pressed, the section swaps its colours: the right and bottom lines turn light and the top edge
  // dark.
  const QImage pressed = RenderSection(header, r, true);
  EXPECT_EQ(pressed.pixel(59, 10), light);
  EXPECT_EQ(pressed.pixel(30, 19), light);
  EXPECT_EQ(pressed.pixel(30, 0), shadow);

  // Without the flat header the style's own section is drawn.
  h.Detach();
  const QImage standard = RenderSection(header, r, false);
  EXPECT_NE(standard, normal);
}

TEST(FlatHeader, MovedColumnsGetTheirDividersWhereTheyAreShown) {
  QStandardItemModel model(3, 3);
  QTableView table;
  table.setModel(&model);
  table.resize(400, 200);
  QHeaderView* header = table.horizontalHeader();
  // A stretched last section would take up the free space that is looked at below.
  header->setStretchLastSection(false);
  header->resizeSection(0, 40);
  header->resizeSection(1, 70);
  header->resizeSection(2, 50);
  header->moveSection(2, 0);  // shown: 2 (0..49), 0 (50..89), 1 (90..159)
  FlatListHeader h;
  ASSERT_TRUE(h.Attach(&table));
  table.show();
  QApplication::processEvents();
  const QImage img = header->grab().toImage();
  const QRgb shadow = header->palette().color(QPalette::Dark).rgb();
  const int bottom = header->height() - 1;
  // Each edge is a column's start plus its width less 1, in the order shown: 0 + 50 - 1, 50 + 40 -
  // 1 and 90 + 70 - 1. Half the height keeps clear of the line along the bottom.
  for (int edge : {49, 89, 159}) EXPECT_EQ(img.pixel(edge, bottom / 2), shadow) << edge;
  // Counted in the model's order, column 0 would end at 39, so a divider there would mean that the
  // move was ignored.
  EXPECT_NE(img.pixel(39, bottom / 2), shadow);  // column 0's own width does not count
  // The free space after the last column keeps its face line.
  EXPECT_EQ(img.pixel(200, bottom - 1), header->palette().color(QPalette::Button).rgb());
}

TEST(FlatLook, FlatTextBoxesDrawAThinPlainBorderThatShowsTheFocus) {
  QWidget w;
  auto* flat = new QLineEdit(&w);
  auto* standard = new QLineEdit(&w);
  flat->setGeometry(0, 0, 120, 24);
  standard->setGeometry(0, 30, 120, 24);
  // Both text boxes are children of w, so the walk reaches both. The second one holds the focus
  // while the first is looked at without it.
  Flattener(&w, FlatProfile{{QStringLiteral("TextBox")}, false, false});
  w.show();
  w.activateWindow();
  standard->setFocus();
  QApplication::processEvents();
  // The border's colour depends on the focus, so the pixel checks mean nothing if it did not
  // arrive.
  ASSERT_TRUE(standard->hasFocus());
  const QPalette pal = flat->palette();
  QImage img = flat->grab().toImage();
  EXPECT_EQ(img.pixel(0, 12), pal.color(QPalette::Dark).rgb());
  EXPECT_EQ(img.pixel(60, 0), pal.color(QPalette::Dark).rgb());
  // Base colour at x = 1 next to the border at x = 0 shows that the border is one pixel thick.
  EXPECT_EQ(img.pixel(1, 12), pal.color(QPalette::Base).rgb());
  flat->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(flat->hasFocus());
  img = flat->grab().toImage();
  EXPECT_EQ(img.pixel(0, 12), pal.color(QPalette::Highlight).rgb());
  EXPECT_NE(img, standard->grab().toImage());
}

// A flat button keeps a frame; its caption stands in the middle, or at the
// left edge of a button that heads a pane.
TEST(FlatLook, FlatButtonsKeepAFrameAndPutTheirCaptionWhereAsked) {
  QWidget w;
  auto* centred = new QPushButton(QStringLiteral("Folder: Music"), &w);
  auto* left = new QPushButton(QStringLiteral("Folder: Music"), &w);
  auto* plain = new QPushButton(QStringLiteral("Folder: Music"), &w);
  centred->setGeometry(0, 0, 300, 28);
  left->setGeometry(0, 30, 300, 28);
  plain->setGeometry(0, 60, 300, 28);
  MakeFlatButton(centred);
  MakeFlatButton(left, Qt::AlignLeft);
  // Flat by Qt's own property alone, this button serves as the comparison: no flat look is
  // reported for it and its edge shows the background.
  plain->setFlat(true);
  EXPECT_TRUE(HasFlatButtonLook(centred));
  EXPECT_TRUE(HasFlatButtonLook(left));
  EXPECT_FALSE(HasFlatButtonLook(plain));
  // Without this, showing the window could give one button the focus and change how it is painted.
  for (QPushButton* b : {centred, left, plain}) b->setFocusPolicy(Qt::NoFocus);
  w.show();
  QApplication::processEvents();
  // A button made flat by hand draws nothing at its edge: the window shows.
  const QColor background = QColor(plain->grab().toImage().pixel(1, 14));
  // The first column holding a dark (text) pixel.
  auto firstText = [](const QImage& img) {
    // Goes column by column, so the first hit is the leftmost text pixel. The margins of 4 and 6
    // keep the frame out of the search; -1 means that no text was found.
    for (int x = 4; x < img.width() - 4; ++x)
      for (int y = 6; y < img.height() - 6; ++y)
        if (qGray(img.pixel(x, y)) < 100) return x;
    return -1;
  };
  for (QPushButton* b : {centred, left}) {
    const QImage img = b->grab().toImage();
    EXPECT_NE(QColor(img.pixel(1, 14)), background) << "left edge, button at y " << b->y();
    EXPECT_NE(QColor(img.pixel(150, 1)), background) << "top edge, button at y " << b->y();
    // The frame has the same colour at the left as at the top.
    EXPECT_EQ(img.pixel(1, 14), img.pixel(150, 1));
  }
  const int leftStart = firstText(left->grab().toImage());
  const int centredStart = firstText(centred->grab().toImage());
  // Also fails when no text was found, as firstText then gives -1.
  EXPECT_GE(leftStart, 4);
  EXPECT_LT(leftStart, 20);
  // In a button 300 wide, a centred caption starts beyond 60 as long as it is narrower than 180.
  EXPECT_GT(centredStart, 60);
  // A caption longer than the button is cut at its end, not at its start.
  left->setText(QStringLiteral("Folder: ") + QString(80, u'W'));
  // The start must stay where the short caption had it. Centring the long text or cutting it at
  // the front would put other pixels there.
  EXPECT_EQ(firstText(left->grab().toImage()), leftStart);
}

}  // namespace

int main(int argc, char** argv) {
  // A platform chosen from outside is kept. The default has to be set before the QApplication
  // below is made, since that is when Qt reads it.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
