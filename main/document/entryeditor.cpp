/*
 * Edits catalog entries one at a time in a panel of fields, walking through all rows of the list
 * or the selected ones. EditorRefresh first buffers the edit on screen, then settles the position
 * and fills the fields; back, next, jumps and the editor tab all end in it. Edits gather in
 * buffer_ under the line the file holds and reach the file through writeBuffer, when the list tab
 * is shown or flushPendingEdits is called. While filling_ is above zero the fields' change signals
 * do not mark the entry as edited. setUpEditor has to run before the first refresh, which
 * followTab sees to.
 */
#include "entryeditor.h"

#include "checkboxrows.h"
#include "commandguard.h"
#include "documentview.h"
#include "entryicons.h"
#include "entrylistmodel.h"
#include "entrylistview.h"
#include "flatlook.h"
#include "plaintooltip.h"

#include "program/core.h"
#include "catalog/contenttypes.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <climits>

namespace zuv {

// --- the jump list's rows ---------------------------------------------------------

// One row per walked entry: its number, its name and whether it has buffered
// edits. Texts are made only for the rows the view shows, so a list of a
// million entries costs nothing to open.
class JumpListModel : public QAbstractTableModel {
 public:
  using QAbstractTableModel::QAbstractTableModel;
  // count is asked in reload alone, while rowOf is called for cells as they are drawn. rowOf is
  // not tested before the call, so it has to be set before a reload finds any rows.
  std::function<qint64()> count;
  std::function<int(qint64)> rowOf;  // position (1-based) -> entry list row
  // Positions follow the editor's walk, so with only selected entries walked, position 1 can be a
  // row far down the entry list.
  EntryListModel* entries = nullptr;
  // Neither pointer is owned. Both may stay null, in which case the name and state columns are
  // empty.
  const EntryEditBuffer* buffer = nullptr;

  // The row count stays fixed until the next reload, even if the walk changes meanwhile. The reset
  // also makes the view drop its selection, so a row has to be selected after this call and not
  // before.
  void reload() {
    beginResetModel();
    // Qt numbers rows with an int, so a larger count is cut to INT_MAX instead of wrapping to a
    // negative number.
    rows_ = count ? int(std::min<qint64>(count(), INT_MAX)) : 0;
    endResetModel();
  }
  // A valid parent has no children. The tree view asks this for its rows, and any other answer
  // would nest the whole list under every row.
  int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : 3; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return QVariant();
    const qint64 n = index.row() + 1;
    QString text;
    switch (index.column()) {
      case 0:
        text = JumpListNumber(n);
        break;
      case 1:
        text = entries ? entries->display(rowOf(n)).text[0] : QString();
        break;
      default:
        // The list model still holds the file's line, and that is the key edits are buffered
        // under. The lookup therefore finds an entry even though its edited line looks different.
        text = buffer && entries && buffer->contains(entries->entryLine(rowOf(n))) ? QStringLiteral("changed")
                                                                                  : QString();
    }
    return role == Qt::ToolTipRole ? QVariant(PlainToolTip(text)) : QVariant(text);
  }
  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return QVariant();
    static const char* const names[3] = {"Entry", "Filename", "State"};
    return section >= 0 && section < 3 ? QString::fromLatin1(names[section]) : QVariant();
  }

 private:
  int rows_ = 0;
};

namespace {

constexpr int kRowHeight = 22;

QLabel* Caption(const QString& text, QWidget* parent, int x, int y, int w) {
  auto* l = new QLabel(text, parent);
  l->setGeometry(x, y, w, kRowHeight);
  // Without this a QLabel guesses the format itself, and catalog text that looks like markup would
  // be rendered instead of shown as it is.
  l->setTextFormat(Qt::PlainText);
  return l;
}

// A label that shows catalog text as it is.
QLabel* ValueLabel(const QString& name, const QString& text, QWidget* parent, int x, int y, int w) {
  auto* l = Caption(text, parent, x, y, w);
  l->setObjectName(name);
  return l;
}

QLineEdit* TextBox(const QString& name, QWidget* parent, int x, int y, int w, bool editable) {
  auto* t = new QLineEdit(parent);
  t->setObjectName(name);
  t->setGeometry(x, y, w, kRowHeight);
  if (!editable) {
    t->setReadOnly(true);
    // A read-only box is left out of the tab order but can still be clicked, so that its text can
    // be selected and copied. The button colour below sets it apart from the boxes that take
    // input.
    t->setFocusPolicy(Qt::ClickFocus);
    QPalette p = t->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    t->setPalette(p);
  }
  return t;
}

QCheckBox* LockBox(const QString& name, QWidget* parent, int x, int y) {
  auto* c = new QCheckBox(QStringLiteral("<"), parent);
  c->setObjectName(name);
  c->setGeometry(x, y, 36, kRowHeight);
  c->setToolTip(QStringLiteral("Lock: keep this value for the following entries"));
  return c;
}

QPushButton* Button(const QString& text, const QString& name, QWidget* parent, int x, int y, int w, int h = 24) {
  auto* b = new QPushButton(text, parent);
  b->setObjectName(name);
  b->setGeometry(x, y, w, h);
  return b;
}

// The fields that have lock boxes, with the boxes' names.
struct LockRow {
  int field;
  const char* name;
};
// buildPanel makes one box for each row here. Fields that are not listed, such as FieldTrack, have
// no box and count as unlocked. ApplyLockedToAll and applyLockedClicked go through this same
// table, so a new lock needs only a row here and a place for its box.
constexpr LockRow kLocks[] = {
    {FieldContentType, "Check1"}, {FieldArtist, "Check2"},   {FieldTitle, "Check3"},  {FieldAlbum, "Check4"},
    {FieldGenre, "Check5"},       {FieldStyles, "Check6"},   {FieldComment, "Check7"}, {FieldMediumDescription, "Check8"},
    {FieldYear, "Check12"},       {FieldProducer, "Check13"}, {FieldDescription, "Check14"},
};

// The audio fields Comboenabling switches (the description goes the other way).
constexpr int kAudioSwitched[] = {FieldArtist, FieldTitle,  FieldAlbum,  FieldStyles,    FieldGenre, FieldTrack,
                                  FieldYear,   FieldLength, FieldBitrate, FieldFrequency, FieldMode};

}  // namespace

// --- construction ---------------------------------------------------------------

EntryEditor::EntryEditor(Core& core, DocumentView& view, QObject* parent) : QObject(parent), core_(core), view_(view) {
  // The style picker is built after the frames it has to cover, since Qt stacks later children
  // above earlier ones. The type, medium, genre and style lists are still empty afterwards;
  // setUpEditor fills them when the editor tab is first shown.
  buildPanel();
  buildNavigation();
  buildPickers();
}

EntryEditor::~EntryEditor() = default;

// Builds the fields and files each under its field number in controls_, captions_ and locks_,
// which lets the rest of the class read, fill and switch them in loops. The signals are connected
// at the end, so starting values such as the year 2000 do not mark anything as edited.
void EntryEditor::buildPanel() {
  QWidget* content = view_.editorContent();  // 514 x 415

  generalFrame_ = new QGroupBox(QStringLiteral("General information:"), content);
  generalFrame_->setObjectName(QStringLiteral("Frame2"));
  generalFrame_->setGeometry(2, 0, 510, 104);
  Caption(QStringLiteral("File:"), generalFrame_, 8, 18, 100);
  Caption(QStringLiteral("Location:"), generalFrame_, 8, 38, 100);
  Caption(QStringLiteral("Medium ID:"), generalFrame_, 8, 58, 100);
  captions_[FieldMediumDescription] = Caption(QStringLiteral("Medium description:"), generalFrame_, 8, 78, 124);
  const QString unavailable = QStringLiteral("<unavailable>");
  controls_[FieldName] = ValueLabel(QStringLiteral("Label17"), unavailable, generalFrame_, 110, 18, 344);
  controls_[FieldPath] = ValueLabel(QStringLiteral("Label19"), unavailable, generalFrame_, 110, 38, 344);
  controls_[FieldMediumId] = ValueLabel(QStringLiteral("Label16"), unavailable, generalFrame_, 110, 58, 344);
  Caption(QStringLiteral("Lock"), generalFrame_, 462, 58, 40);
  mediumBox_ = new QComboBox(generalFrame_);
  mediumBox_->setObjectName(QStringLiteral("Combo4"));
  mediumBox_->setEditable(true);
  // Pressing Enter in an editable combo box would otherwise add the typed text to the list of
  // presets.
  mediumBox_->setInsertPolicy(QComboBox::NoInsert);
  mediumBox_->setGeometry(134, 78, 320, kRowHeight);
  controls_[FieldMediumDescription] = mediumBox_;

  entryFrame_ = new QGroupBox(QStringLiteral("Entry data:"), content);
  entryFrame_->setObjectName(QStringLiteral("Frame1"));
  entryFrame_->setGeometry(2, 106, 510, 308);
  QWidget* f = entryFrame_;
  // Left column: the editable fields with their lock boxes.
  // Captions wide enough for "Name / description"; each lock box sits
  // between its field and the right column's captions.
  const int cx = 8, cw = 114, fx = 124, fw = 168, lx = 296;
  Caption(QStringLiteral("Lock"), f, lx - 4, 16, 36)->resize(36, 16);
  // Rows are 25 apart and 22 high, which leaves a gap of 3. Row 3, for example, starts at 34 + 3 *
  // 25 = 109.
  auto rowY = [](int r) { return 34 + r * 25; };
  captions_[FieldContentType] = Caption(QStringLiteral("File-type"), f, cx, rowY(0), cw);
  contentTypeBox_ = new QComboBox(f);
  contentTypeBox_->setObjectName(QStringLiteral("Combo1"));
  contentTypeBox_->setIconSize(QSize(16, 16));
  // A long type is cut with "..." in the closed box; the list shows it whole.
  contentTypeBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  contentTypeBox_->setMinimumContentsLength(12);
  {
    // The icon or the style may need more height than a row has. The box then grows evenly up and
    // down: with a height of 26 it starts (26 - 22) / 2 = 2 above the row.
    const int h = std::max(kRowHeight, contentTypeBox_->minimumSizeHint().height());
    contentTypeBox_->setGeometry(fx, rowY(0) - (h - kRowHeight) / 2, fw, h);
  }
  SetControlType(contentTypeBox_, QStringLiteral("ImageCombo"));
  controls_[FieldContentType] = contentTypeBox_;
  struct TextRow {
    int field;
    const char* caption;
    const char* name;
    int row;
  };
  // Rows 4 and 5 are left free for genre and style, which are built separately below. Mind the
  // captions: FieldTitle is shown as "Track", while the number in FieldTrack is shown as "Track
  // #".
  const TextRow textRows[] = {{FieldTitle, "Track", "Text3", 1},     {FieldArtist, "Artist", "Text2", 2},
                              {FieldAlbum, "Album", "Text4", 3},     {FieldProducer, "Producer", "Text10", 6},
                              {FieldComment, "Comment", "Text6", 7}, {FieldDescription, "Name / description", "Text11", 8}};
  for (const TextRow& r : textRows) {
    captions_[size_t(r.field)] = Caption(QString::fromLatin1(r.caption), f, cx, rowY(r.row), cw);
    controls_[size_t(r.field)] = TextBox(QString::fromLatin1(r.name), f, fx, rowY(r.row), fw, true);
  }
  captions_[FieldGenre] = Caption(QStringLiteral("Genre"), f, cx, rowY(4), cw);
  genreBox_ = new QComboBox(f);
  genreBox_->setObjectName(QStringLiteral("Combo3"));
  genreBox_->setGeometry(fx, rowY(4), fw, kRowHeight);
  genreBox_->setMaxVisibleItems(20);
  controls_[FieldGenre] = genreBox_;
  captions_[FieldStyles] = Caption(QStringLiteral("Style"), f, cx, rowY(5), cw);
  // The box gives up 26 of its width to the button: it ends at 124 + 142 = 266, and the button
  // starts at 124 + 168 - 24 = 268.
  controls_[FieldStyles] = TextBox(QStringLiteral("Text5"), f, fx, rowY(5), fw - 26, true);
  styleButton_ = Button(QStringLiteral("..."), QStringLiteral("FlatBttn5"), f, fx + fw - 24, rowY(5), 24, kRowHeight);
  styleButton_->setCheckable(true);
  // If a click gave this button the focus, the open style list would lose it and close, and the
  // click that follows would open the picker again.
  styleButton_->setFocusPolicy(Qt::NoFocus);
  styleButton_->setToolTip(QStringLiteral("Pick styles"));
  readOnlyLabel_ = ValueLabel(QStringLiteral("Label29"), QStringLiteral("Read-only: False"), f, cx, rowY(9) + 4, 200);
  controls_[FieldReadOnly] = readOnlyLabel_;

  // Right column: track and year, then what the entry's file says.
  const int rcx = 338, rfx = 406, rfw = 98;
  captions_[FieldTrack] = Caption(QStringLiteral("Track #"), f, rcx, rowY(0), 66);
  auto* trackEdit = TextBox(QStringLiteral("Text8"), f, rfx, rowY(0), rfw - 18, true);
  // This limits typing only. setControlText raises it when the catalog holds a longer value.
  trackEdit->setMaxLength(4);
  controls_[FieldTrack] = trackEdit;
  trackSpin_ = new QScrollBar(Qt::Vertical, f);
  trackSpin_->setObjectName(QStringLiteral("VScroll1"));
  trackSpin_->setGeometry(rfx + rfw - 17, rowY(0), 17, kRowHeight);
  // An up-down beside the track box: its two arrows, half a row each, are
  // all it needs (no slider to drag).
  trackSpin_->setMinimumHeight(kRowHeight);
  // The bar rests in the middle at 1. Its upper arrow gives 0 and its lower arrow 2;
  // stepTrackNumber reads the direction from that and puts the bar back to 1.
  trackSpin_->setRange(0, 2);
  trackSpin_->setValue(1);
  trackSpin_->setPageStep(1);
  captions_[FieldYear] = Caption(QStringLiteral("Year"), f, rcx, rowY(1), 66);
  yearEdit_ = TextBox(QStringLiteral("Text9"), f, rfx, rowY(1), rfw - 36, true);
  yearEdit_->setMaxLength(4);
  yearEdit_->setText(QStringLiteral("2000"));
  controls_[FieldYear] = yearEdit_;
  struct InfoRow {
    int field;
    const char* caption;
    const char* name;
    int row;
  };
  const InfoRow infoRows[] = {{FieldSize, "Size", "Text7", 2},         {FieldDate, "Date", "Text1", 3},
                              {FieldLength, "Length", "Text12", 4},    {FieldBitrate, "Bitrate", "Text13", 5},
                              {FieldFrequency, "Frequency", "Text14", 6}, {FieldMode, "Mode", "Text15", 7}};
  for (const InfoRow& r : infoRows) {
    captions_[size_t(r.field)] = Caption(QString::fromLatin1(r.caption), f, rcx, rowY(r.row), 66);
    controls_[size_t(r.field)] = TextBox(QString::fromLatin1(r.name), f, rfx, rowY(r.row), rfw, false);
  }

  // Runs after the fields exist, because most boxes take their height on the panel from the field
  // they belong to. The medium description sits in the other frame and the year in the right
  // column, so these two get places of their own.
  for (const LockRow& l : kLocks) {
    QWidget* parent = l.field == FieldMediumDescription ? static_cast<QWidget*>(generalFrame_) : f;
    int x = lx, y = 0;
    if (l.field == FieldMediumDescription) {
      x = 462;
      y = 78;
    } else if (l.field == FieldYear) {
      x = rfx + rfw - 34;
      y = rowY(1);
    } else {
      y = controls_[size_t(l.field)]->y();
    }
    locks_[size_t(l.field)] = LockBox(QString::fromLatin1(l.name), parent, x, y);
  }

  // Every change the user makes marks the entry as edited; the program's
  // own filling does not.
  for (int k : {int(FieldTitle), int(FieldArtist), int(FieldAlbum), int(FieldStyles), int(FieldComment),
                int(FieldTrack), int(FieldYear), int(FieldProducer), int(FieldDescription)}) {
    // The cast is unchecked. It holds because TextBox made each of these controls, and a field
    // added to this loop must be a QLineEdit as well.
    connect(static_cast<QLineEdit*>(controls_[size_t(k)]), &QLineEdit::textChanged, this, [this] {
      if (!filling_) MarkEditorDirty();
    });
  }
  // The type also decides which other fields can be used. While the program fills the fields this
  // is skipped, and ShowEntryInEditor calls Comboenabling once at its end instead.
  connect(contentTypeBox_, &QComboBox::currentIndexChanged, this, [this] {
    if (filling_) return;
    MarkEditorDirty();
    Comboenabling();
  });
  connect(genreBox_, &QComboBox::currentIndexChanged, this, [this] {
    if (!filling_) MarkEditorDirty();
  });
  // The edit text changes both when the user types and when a preset is picked, so this one signal
  // covers both.
  connect(mediumBox_, &QComboBox::editTextChanged, this, [this] {
    if (!filling_) MarkEditorDirty();
  });
  connect(trackSpin_, &QScrollBar::valueChanged, this, [this] {
    if (!filling_) stepTrackNumber();
  });
  yearEdit_->installEventFilter(this);
  // A second click on the button closes the picker through styleListLostFocus, which takes the
  // ticked styles over, rather than through toggleStylePicker, which only hides it.
  connect(styleButton_, &QPushButton::clicked, this, [this] {
    if (stylePickerOpen_)
      styleListLostFocus();
    else
      toggleStylePicker();
  });
}

void EntryEditor::buildNavigation() {
  QWidget* bar = view_.editorNavigation();  // 505 x 57
  selectedOnlyBox_ = new QCheckBox(QStringLiteral("Edit selected entries only"), bar);
  selectedOnlyBox_->setObjectName(QStringLiteral("Check15"));
  selectedOnlyBox_->setGeometry(4, 3, 196, 22);
  positionLabel_ = ValueLabel(QStringLiteral("Label10"), QStringLiteral("Entry 0 of 0"), bar, 204, 3, 132);
  changesLabel_ = ValueLabel(QStringLiteral("Label21"), QStringLiteral("(no changes made yet)"), bar, 336, 3, 168);
  backButton_ = Button(QStringLiteral("< Back"), QStringLiteral("Command5"), bar, 4, 29, 62);
  jumpButton_ = Button(QStringLiteral("Jump to"), QStringLiteral("FlatBttn2"), bar, 68, 29, 62);
  jumpButton_->setCheckable(true);
  // As with the style button, taking the focus would close the open list just before the click and
  // make the click open it again.
  jumpButton_->setFocusPolicy(Qt::NoFocus);
  nextButton_ = Button(QStringLiteral("Next >"), QStringLiteral("Command6"), bar, 132, 29, 62);
  applyLockedButton_ = Button(QStringLiteral("Apply locked data to all"), QStringLiteral("Command11"), bar, 198, 29, 156);
  forgetButton_ = Button(QStringLiteral("Forget all changes"), QStringLiteral("FlatBttn8"), bar, 358, 29, 144);
  // clicked comes from the user alone, unlike toggled. setCheck15 relies on this to change the
  // tick without starting a refresh.
  connect(selectedOnlyBox_, &QCheckBox::clicked, this, &EntryEditor::check15Clicked);
  // Each of them may write the buffered edits or read many entries.
  connect(backButton_, &QPushButton::clicked, this,
          GuardedSlot(core_, QStringLiteral("\"< Back\""), [this] { backClicked(); }));
  connect(nextButton_, &QPushButton::clicked, this,
          GuardedSlot(core_, QStringLiteral("\"Next >\""), [this] { nextClicked(); }));
  connect(applyLockedButton_, &QPushButton::clicked, this,
          GuardedSlot(core_, QStringLiteral("\"Apply locked data to all\""), [this] { applyLockedClicked(); }));
  connect(forgetButton_, &QPushButton::clicked, this,
          GuardedSlot(core_, QStringLiteral("\"Forget all changes\""), [this] { forgetClicked(); }));
  connect(jumpButton_, &QPushButton::clicked, this, [this] {
    if (jumpListOpen_)
      jumpListLostFocus();
    else
      jumpToClicked();
  });
}

void EntryEditor::buildPickers() {
  // The style picker lies over the editor's fields.
  stylePicker_ = new QFrame(view_.editorContent());
  stylePicker_->setObjectName(QStringLiteral("Picture2"));
  stylePicker_->setFrameShape(QFrame::Box);
  stylePicker_->setAutoFillBackground(true);
  stylePicker_->setGeometry(80, 176, 252, 228);
  auto* styleHint = Caption(QStringLiteral("Please pick the styles that match this entry."), stylePicker_, 6, 4, 240);
  styleHint->setObjectName(QStringLiteral("Label20"));
  styleHint->setWordWrap(true);
  styleHint->resize(240, 32);
  styleList_ = new QTreeWidget(stylePicker_);
  styleList_->setObjectName(QStringLiteral("ListView2"));
  styleList_->setGeometry(6, 38, 240, 152);
  styleList_->setHeaderLabels({QStringLiteral("Available Styles")});
  styleList_->setRootIsDecorated(false);
  styleList_->setUniformRowHeights(true);
  FitRowsToCheckBoxes(styleList_);
  styleApplyButton_ = Button(QStringLiteral("Apply selection"), QStringLiteral("FlatBttn6"), stylePicker_, 6, 196, 116, 26);
  styleCancelButton_ = Button(QStringLiteral("Cancel"), QStringLiteral("FlatBttn7"), stylePicker_, 130, 196, 116, 26);
  // Pressing one of these buttons takes the focus from the style list, and that closes the picker.
  // Whether the ticks are kept must be known by then, so the event filter notes which button the
  // pointer is over. Mouse tracking delivers moves with no button held down.
  for (QWidget* b : {static_cast<QWidget*>(styleApplyButton_), static_cast<QWidget*>(styleCancelButton_)}) {
    b->setMouseTracking(true);
    b->installEventFilter(this);
  }
  styleList_->installEventFilter(this);
  connect(styleList_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (item) item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  });
  stylePicker_->hide();

  // The jump list opens below the navigation bar.
  jumpList_ = new QFrame(&view_);
  jumpList_->setObjectName(QStringLiteral("Picture3"));
  jumpList_->setFrameShape(QFrame::Box);
  jumpList_->setAutoFillBackground(true);
  jumpList_->resize(430, 290);
  auto* jumpHint = Caption(QStringLiteral("Please select the entry you want to jump to."), jumpList_, 6, 4, 418);
  jumpHint->setObjectName(QStringLiteral("Label22"));
  jumpListView_ = new QTreeView(jumpList_);
  jumpListView_->setObjectName(QStringLiteral("ListView3"));
  jumpListView_->setGeometry(6, 28, 418, 222);
  jumpListView_->setRootIsDecorated(false);
  jumpListView_->setUniformRowHeights(true);
  jumpListView_->setSelectionMode(QAbstractItemView::SingleSelection);
  jumpListView_->setSelectionBehavior(QAbstractItemView::SelectRows);
  jumpListView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  jumpModel_ = new JumpListModel(this);
  jumpModel_->entries = view_.entryModel();
  jumpModel_->buffer = &buffer_;
  // Both answer from the walk that refreshWalk stored last, so refreshWalk has to run before the
  // model is reloaded, as FillEntryPicker does.
  jumpModel_->count = [this] { return walkedCount(); };
  jumpModel_->rowOf = [this](qint64 n) { return walkedRow(n); };
  jumpListView_->setModel(jumpModel_);
  jumpListView_->header()->resizeSection(0, 60);
  jumpListView_->header()->resizeSection(1, 250);
  jumpListView_->installEventFilter(this);
  // The jump itself is not made here. Moving the focus to the button takes it from the list, and
  // the event filter answers that with jumpListLostFocus, which closes the list and goes to the
  // selected entry.
  connect(jumpListView_, &QTreeView::doubleClicked, this, [this] { jumpListButton_->setFocus(Qt::OtherFocusReason); });
  jumpListButton_ = Button(QStringLiteral("Jump"), QStringLiteral("FlatBttn9"), jumpList_, 330, 256, 94, 26);
  jumpList_->hide();
}

// --- set-up ---------------------------------------------------------------------

void EntryEditor::setUpEditor() {
  // Meant to run once, which initialized_ ensures in followTab; a second run would add the items
  // of the combo boxes again.
  status(QStringLiteral("Initializing Editor..."));
  EditorLastPath.clear();
  EditorLastCount = QStringLiteral("0");
  stylePicker_->move(80, 176);
  // Adding the first item to an empty combo box selects it and fires its change signal. Without
  // the guard that would mark an entry as edited before one is shown.
  ++filling_;
  for (const ContentTypeInfo& t : kContentTypes) addContentTypeItem(QString::fromLatin1(t.name));
  mediumBox_->addItems(MediumPresets());
  // Undoes that automatic selection, so the medium description starts out empty instead of showing
  // the first preset.
  mediumBox_->setCurrentIndex(-1);
  genreBox_->addItems(SortedGenreItems());
  --filling_;
  styleList_->clear();
  const QStringList styles = LoadStyleList(core_);
  QList<QTreeWidgetItem*> rows;
  rows.reserve(styles.size());
  for (const QString& s : styles) {
    auto* item = new QTreeWidgetItem(QStringList{s});
    // These flags replace the default ones. ItemIsUserCheckable is what lets the user tick a style
    // with a click on its box.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    rows.append(item);
  }
  styleList_->addTopLevelItems(rows);
  Comboenabling();
  initialized_ = true;
  status(QString());
}

void EntryEditor::addContentTypeItem(const QString& typeName) {
  contentTypeBox_->addItem(ContentIcon(EditorContentTypeIcon(typeName, core_.options)), typeName);
}

// --- tabs and navigation ---------------------------------------------------------------

void EntryEditor::followTab() {
  // Tab 0 is the entry list and tab 1 the editor; any other tab changes nothing. Going to the list
  // writes the buffered edits, while coming to the editor sets it up if needed and shows an entry.
  const int tab = view_.currentTab();
  if (tab == 0) {
    Editor_Final_Apply_Changes();
    return;
  }
  if (tab != 1) return;
  if (!initialized_) setUpEditor();
  view_.SizeEditorPanel();
  // A single selected row is where the editor starts.
  EntryListView* list = view_.listView();
  if (list->rowCount() > 0) {
    const QList<QPair<int, int>> sel = list->selectedRowIntervals();
    // Rows count from 0 and positions from 1, so a single selected row 4 gives position 5. If only
    // selected entries are walked there is just one, and EditorRefresh brings the 5 down to 1.
    if (sel.size() == 1 && sel.first().first == sel.first().second) position_ = sel.first().first + 1;
  }
  EditorRefresh();
  // The keyboard follows to the editor (the list that had it is hidden now).
  QWidget* focus = QApplication::focusWidget();
  const bool inEditor = focus && (view_.editorContent()->isAncestorOf(focus) ||
                                  view_.editorNavigation()->isAncestorOf(focus) || jumpList_->isAncestorOf(focus));
  if (!inEditor) focusInto(contentTypeBox_);
}

// A disabled target is passed over and the focus stays where it is. isEnabledTo looks at the
// widget and its parents below the view, so a disabled frame counts but the view's own state does
// not.
void EntryEditor::focusInto(QWidget* to) {
  if (to->isEnabledTo(&view_)) to->setFocus(Qt::OtherFocusReason);
}

// Stores which rows the editor walks, so walkedCount and walkedRow answer from one fixed state. A
// later change in the selection or the list has no effect on them until this runs again.
void EntryEditor::refreshWalk() {
  walkSelected_ = selectedOnlyBox_->isChecked();
  walkIntervals_.clear();
  walkStarts_.clear();
  if (!walkSelected_) {
    walkCount_ = view_.listView()->rowCount();
    return;
  }
  // The selection is kept as intervals, not as single rows, so selecting a whole long list takes
  // one entry. Rows 2 to 4 and 8 to 9 give the starts 0 and 3 and a count of 5.
  walkIntervals_ = view_.listView()->selectedRowIntervals();
  walkCount_ = 0;
  walkStarts_.reserve(size_t(walkIntervals_.size()));
  for (const auto& iv : walkIntervals_) {
    // The start is the number of selected rows before this interval, so it is stored before the
    // interval's own length is added.
    walkStarts_.push_back(walkCount_);
    walkCount_ += iv.second - iv.first + 1;
  }
}

qint64 EntryEditor::walkedCount() const { return walkCount_; }

// Turns a position counted from 1 into a list row. With rows 2 to 4 and 8 to 9 selected, position
// 4 looks up 3, finds the second interval with start 3 and returns 8 + (3 - 3) = 8. The caller
// keeps the position within walkedCount; a larger one would give a row behind the last interval.
int EntryEditor::walkedRow(qint64 position) const {
  if (!walkSelected_) return int(position - 1);
  // The interval that holds the position-th selected row.
  auto it = std::upper_bound(walkStarts_.begin(), walkStarts_.end(), position - 1);
  // Reached for position 0 and for an empty selection. Callers take -1 as no row.
  if (it == walkStarts_.begin()) return -1;
  const size_t i = size_t(it - walkStarts_.begin()) - 1;
  return int(walkIntervals_[qsizetype(i)].first + (position - 1 - walkStarts_[i]));
}

void EntryEditor::EditorRefresh() {
  // Has to come first: everything below replaces the fields and shownOldLine_, and an edit not
  // buffered by then would be lost.
  Editor_Temp_ApplyChanges();
  EntryListView* list = view_.listView();
  const qint64 rows = list->rowCount();
  // The position stays only on the same folder with the same number of rows.
  bool ok = false;
  const qint64 lastCount = EditorLastCount.toLongLong(&ok);
  const bool sameList = ok && lastCount == rows && view_.selectedFolderNode() >= 0 &&
                        EditorLastPath == view_.selectedFolderPath();
  if (!sameList) position_ = 0;

  refreshWalk();
  const qint64 count = walkedCount();
  int realRow = -1;
  if (count > 0) {
    // This lets the callers set position_ freely. The 0 of a new list becomes 1, and a position
    // beyond a selection that has shrunk becomes the last one.
    position_ = std::clamp<qint64>(position_, 1, count);
    realRow = walkedRow(position_);
    const QByteArray line = realRow >= 0 ? view_.entryModel()->entryLine(realRow) : QByteArray();
    bool changed = false;
    // Two lines are kept for the entry on screen. shownOldLine_ is the file's line and stays the
    // key in the buffer; shownLine_ also carries earlier edits and is what the fields show.
    shownOldLine_ = line;
    shownLine_ = line;
    if (!buffer_.isEmpty()) {
      // A null result means that no edit is buffered for this line. An empty line would not be
      // null, which is why isNull is tested and not isEmpty.
      if (QByteArray edited = buffer_.editedLine(line); !edited.isNull()) {
        shownLine_ = std::move(edited);
        changed = true;
      }
    }
    setHeader(EntryPositionText(position_, count, changed), ChangedCountText(buffer_.count()));
    ShowEntryInEditor(shownLine_);
    EditorLastActFile = position_;
  } else {
    shownOldLine_.clear();
    shownLine_.clear();
  }
  if (view_.folderCount() > 0) EditorLastPath = view_.selectedFolderPath();
  EditorLastCount = QString::number(rows);
  EditorLastActFile = position_;
  // The list row counted from 1, with 0 for no entry on screen; the methods that buffer or count
  // edits test for that 0. Position 4 in a selection of rows 2 to 4 and 8 to 9 gives row 8 and so
  // 9 here.
  EditorLastRealFile = realRow >= 0 ? realRow + 1 : 0;
  enableControls(rows == 0 ? 0 : (count == 0 ? 1 : 2), position_, count);
  // The edit went into the buffer at the top, and the fields now show what the list or the buffer
  // holds.
  ClearEditorDirty();
}

// which is 0 when the list is empty, 1 when it has rows but none is walked, and 2 when an entry is
// shown. position and count are used for 2 alone: Back is off at the first entry and Next at the
// last, which keeps backClicked and nextClicked within the walk.
void EntryEditor::enableControls(int which, qint64 position, qint64 count) {
  QWidget* bar = view_.editorNavigation();
  if (which == 2) {
    entryFrame_->setEnabled(true);
    generalFrame_->setEnabled(true);
    bar->setEnabled(true);
    backButton_->setEnabled(position != 1);
    nextButton_->setEnabled(position != count);
    jumpButton_->setEnabled(true);
    applyLockedButton_->setEnabled(true);
    forgetButton_->setEnabled(!buffer_.isEmpty());
    return;
  }
  // No entry to show: the fields are emptied (locked ones keep their values).
  for (int k = 1; k <= kEditorFieldCount; ++k) ClearEditorField(k);
  entryFrame_->setEnabled(which == 1);
  generalFrame_->setEnabled(false);
  bar->setEnabled(false);
  for (QPushButton* b : {backButton_, nextButton_, jumpButton_, applyLockedButton_, forgetButton_}) b->setEnabled(which == 0);
}

void EntryEditor::backClicked() {
  --position_;
  EditorRefresh();
}

void EntryEditor::nextClicked() {
  ++position_;
  EditorRefresh();
}

void EntryEditor::check15Clicked() {
  // Without the tick, positions count all rows again, so the list row becomes the position and the
  // same entry stays on screen. When the box is ticked the old number stays, and EditorRefresh
  // fits it into the selection.
  if (!selectedOnlyBox_->isChecked()) position_ = EditorLastRealFile;
  EditorRefresh();
}

// Does what a click does but without the refresh, so the fields follow at the next EditorRefresh.
// If the tick is already as wanted, position_ is left alone.
void EntryEditor::setCheck15(bool ticked) {
  if (selectedOnlyBox_->isChecked() == ticked) return;
  selectedOnlyBox_->setChecked(ticked);
  if (!ticked) position_ = EditorLastRealFile;
}

// --- fields -----------------------------------------------------------------------

QWidget* EntryEditor::fieldControl(int field) const {
  // Field numbers start at 1 and slot 0 is not handed out. A number out of range gives null, which
  // controlText and setControlText handle.
  return field >= 1 && field <= kEditorFieldCount ? controls_[size_t(field)] : nullptr;
}

QCheckBox* EntryEditor::lockBox(int field) const {
  return field >= 1 && field <= kEditorFieldCount ? locks_[size_t(field)] : nullptr;
}

bool EntryEditor::locked(int field) const {
  const QCheckBox* c = lockBox(field);
  return c && c->isChecked();
}

QString EntryEditor::controlText(int field) const {
  QWidget* w = fieldControl(field);
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (c->isEditable()) return c->currentText();
    // A value missing from the list is shown as the placeholder with no item selected. Returning
    // that text makes the untouched field equal to shown_, so it is not mistaken for an edit.
    return c->currentIndex() >= 0 ? c->currentText() : c->placeholderText();
  }
  if (auto* t = qobject_cast<QLineEdit*>(w)) return t->text();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  return QString();
}

void EntryEditor::setControlText(int field, const QString& text) {
  QWidget* w = fieldControl(field);
  // A counter and not a flag, so that a caller that has already raised it is still covered when
  // this method lowers it again.
  ++filling_;
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (c->isEditable()) {
      c->setEditText(text);
    } else {
      // A value outside the list is shown as it is, not replaced by the
      // item the box showed before.
      const int i = c->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
      // The search minds upper and lower case, so a stored value that differs from an item only in
      // that is kept as it is.
      c->setPlaceholderText(i >= 0 ? QString() : text);
      c->setCurrentIndex(i);
    }
  } else if (auto* t = qobject_cast<QLineEdit*>(w)) {
    // setText cuts a text at the maximum length. A stored year of seven characters would lose
    // three, and the shortened text would then count as an edit. The limit returns to 4 with the
    // next short value.
    if (field == FieldTrack || field == FieldYear) t->setMaxLength(std::max<int>(4, int(text.size())));
    t->setText(text);
    // Setting a text puts the cursor at its end, and a long text would then show its tail instead
    // of its beginning.
    t->setCursorPosition(0);
  } else if (auto* l = qobject_cast<QLabel*>(w)) {
    l->setText(text);
    l->setToolTip(PlainToolTip(text));
  }
  --filling_;
}

// shown_ takes the entry's own text for locked fields too, while the control keeps the locked
// value. The two then differ, so the locked value goes into this entry along with the next edit
// that marks it dirty. Just passing through an entry does not write it.
void EntryEditor::ShowEntryInEditor(const QByteArray& line) {
  const std::array<QString, kEditorFieldCount + 1> texts = EditorDisplayTexts(line);
  for (int k = 1; k <= kEditorFieldCount; ++k) {
    shown_[size_t(k)] = texts[size_t(k)];
    if (!locked(k)) setControlText(k, texts[size_t(k)]);
  }
  // Left until all fields are set, since the type decides which are enabled and its change signal
  // was held back during the filling.
  Comboenabling();
}

// Puts in what the field shows when there is no entry. Formatted fields get the text their
// formatter gives for an empty value, so they look the same as an entry without that value. Locked
// fields are left alone.
void EntryEditor::ClearEditorField(int n) {
  if (n < 1 || n > kEditorFieldCount) return;
  if (!locked(n)) {
    QString empty;
    switch (n) {
      case FieldReadOnly:
        empty = ReadOnlyText(QString());
        break;
      case FieldDate:
        empty = EditorDateText(QString());
        break;
      case FieldContentType:
        // The last type in the list stands for no entry. With an empty list the text stays empty.
        empty = contentTypeBox_->count() > 0 ? contentTypeBox_->itemText(contentTypeBox_->count() - 1) : QString();
        break;
      case FieldGenre:
        empty = QStringLiteral("<unknown>");
        break;
      case FieldTrack:
        empty = QStringLiteral("00");
        break;
      default:
        break;
    }
    setControlText(n, empty);
  }
  if (n == FieldContentType) Comboenabling();
}

void EntryEditor::Comboenabling() {
  // With no rows the fields' own states are left alone; enableControls turns off the whole frame
  // in that case.
  if (view_.listView()->rowCount() == 0) return;
  const bool audio = IsAudioContentType(controlText(FieldContentType));
  for (int k : kAudioSwitched) {
    controls_[size_t(k)]->setEnabled(audio);
    captions_[size_t(k)]->setEnabled(audio);
  }
  styleButton_->setEnabled(audio);
  trackSpin_->setEnabled(audio);
  // Name / description is the counterpart of the audio fields: exactly one of the two groups can
  // be used at a time.
  controls_[FieldDescription]->setEnabled(!audio);
  captions_[FieldDescription]->setEnabled(!audio);
}

void EntryEditor::MarkEditorDirty() {
  dirty_ = true;
  showChangeState();
}

// Sets just the editable fields whose text differs from what the entry gave. Typing something and
// then restoring the old text therefore leaves no value here, although dirty_ stays set.
FieldValues EntryEditor::editedValues() const {
  FieldValues values;
  for (int k = 1; k <= kEditorFieldCount; ++k) {
    if (!IsEditableField(k)) continue;
    const QString text = controlText(k);
    if (text == shown_[size_t(k)]) continue;
    // A year typed and not left yet counts as leaving the field puts it.
    values[size_t(k)] = k == FieldYear ? ApplyYearRule(text) : text;
  }
  return values;
}

// Builds on shownLine_ and not on the file's line, because shown_ was taken from it. With the
// file's line as the base, edits buffered for this entry on an earlier visit would be dropped, as
// their fields no longer differ from shown_.
QByteArray EntryEditor::editedLine() const {
  return RebuildEntryLine(shownLine_, editedValues(), core_.options.RENUMBERINGLEVEL);
}

void EntryEditor::showChangeState() {
  if (EditorLastRealFile == 0 || shownOldLine_.isEmpty()) return;
  // The entry on screen counts as the buffer will count it once Next or
  // Back has taken the edit: changed while its line differs from the file's.
  const bool buffered = buffer_.contains(shownOldLine_);
  const bool changedNow = editedLine() != shownOldLine_;
  // The entry on screen is taken out of the buffer's count and added again if it differs now. With
  // 3 buffered, this one among them, typing the old text back gives 3 - 1 + 0 = 2; editing one
  // that is not buffered yet gives 3 - 0 + 1 = 4.
  const qint64 changed = buffer_.count() - (buffered ? 1 : 0) + (changedNow ? 1 : 0);
  setHeader(EntryPositionText(position_, walkedCount(), changedNow), ChangedCountText(changed));
  // An edit that has not been buffered yet can be forgotten too, so the button does not wait for
  // Next or Back.
  forgetButton_->setEnabled(changed > 0);
}

void EntryEditor::setHeader(const QString& position, const QString& changes) {
  positionLabel_->setText(position);
  changesLabel_->setText(changes);
  // Each label as wide as its text, the second after the first; the bar
  // grows where its usual width is too narrow for both.
  constexpr int kGap = 8;
  const auto fit = [](QLabel* l, int x) {
    l->setGeometry(x, l->y(), l->fontMetrics().horizontalAdvance(l->text()) + 4, l->height());
  };
  fit(positionLabel_, selectedOnlyBox_->geometry().right() + kGap);
  fit(changesLabel_, positionLabel_->geometry().right() + kGap);
  QWidget* bar = view_.editorNavigation();
  const int needed = changesLabel_->geometry().right() + 4;
  // The bar is never made narrower here, so a shorter text later leaves it at the width it
  // reached.
  if (bar->width() < needed) bar->resize(needed, bar->height());
}

void EntryEditor::ClearEditorDirty() { dirty_ = false; }

void EntryEditor::stepTrackNumber() {
  MarkEditorDirty();
  auto* trackEdit = static_cast<QLineEdit*>(controls_[FieldTrack]);
  // The new text fires the box's change signal, which brings the change count up to date with the
  // stepped number.
  const int v = trackSpin_->value();
  if (v == 2) trackEdit->setText(TrackNumberDown(trackEdit->text()));
  if (v == 0) trackEdit->setText(TrackNumberUp(trackEdit->text()));
  ++filling_;
  // Back to the middle, or a second click on the same arrow would find the bar at its end and
  // change nothing. The guard keeps this from coming back into the method as another step.
  trackSpin_->setValue(1);
  --filling_;
}

void EntryEditor::yearFocusLost() {
  // Only a year the user changed is put right; passing through the field
  // changes nothing.
  if (yearEdit_->text() == shown_[FieldYear]) return;
  // Writing the text only when the rule changes it avoids a needless change signal. A corrected
  // text does fire one, which marks the entry as edited.
  const QString ruled = ApplyYearRule(yearEdit_->text());
  if (ruled != yearEdit_->text()) yearEdit_->setText(ruled);
}

// --- applying changes -------------------------------------------------------------

void EntryEditor::Editor_Temp_ApplyChanges() {
  // Does nothing without an edit or an entry on screen. dirty_ is not cleared here; EditorRefresh,
  // writeBuffer and forgetClicked do that once the fields and the buffer agree.
  if (!dirty_ || EditorLastRealFile == 0 || shownOldLine_.isEmpty()) return;
  status(QStringLiteral("Buffering changes..."));
  // A year typed but not yet left is put right as leaving the field would.
  yearFocusLost();
  // The key is the file's line even if the entry was edited before, so that the buffer can be
  // matched with the file when it is written.
  buffer_.record(shownOldLine_, editedLine());
  status(QString());
}

void EntryEditor::ApplyLockedToAll() {
  // Only locked fields are set. The rest stay unset, which is how the entries keep their own
  // values for them.
  FieldValues values;
  for (const LockRow& l : kLocks)
    if (locked(l.field)) values[size_t(l.field)] = controlText(l.field);
  EntryListView* list = view_.listView();
  const int rows = list->rowCount();
  status(QStringLiteral("Applying locked selection to all entries..."));
  // One more than the row count, so the maximum is above zero even for an empty list.
  core_.ProgressMax = qint64(rows) + 1;
  core_.ProgressValue = 0;
  // Locks alone are not enough: the values are applied only if the entry on screen was edited.
  // Otherwise the method just resets the progress and the status.
  if (dirty_ && EditorLastRealFile != 0) {
    // The rows in list order.
    std::vector<int> walked;
    if (selectedOnlyBox_->isChecked()) {
      for (const auto& iv : list->selectedRowIntervals())
        for (int r = iv.first; r <= iv.second; ++r) walked.push_back(r);
    } else {
      walked.resize(size_t(rows));
      for (int r = 0; r < rows; ++r) walked[size_t(r)] = r;
    }
    // Read from the file by the threads that make the new lines.
    const EntryListModel* model = view_.entryModel();
    // Without a snapshot of the file there are no lines to read, and nothing is applied.
    if (const auto& snapshot = model->snapshot()) {
      ApplyLockedValues(buffer_, *snapshot, model->entriesOfRows(walked), values, core_.options.RENUMBERINGLEVEL,
                        [&](qint64 n) {
                          core_.ProgressValue = std::min<qint64>(n, rows);
                          core_.reportProgress();
                        });
    }
    // dirty_ is already set at this point. The call is there for its other effect, bringing the
    // count of changes in the header and the Forget button up to date with the buffer.
    MarkEditorDirty();
  }
  core_.ProgressValue = 0;
  core_.reportProgress();
  status(QString());
}

void EntryEditor::applyLockedClicked() {
  // Buffering first also puts a typed year right, so the locked year read next is the corrected
  // one.
  Editor_Temp_ApplyChanges();
  ApplyLockedToAll();
  // The boxes are cleared before the refresh, because ShowEntryInEditor skips locked fields and
  // would leave the old values standing in them.
  for (const LockRow& l : kLocks) locks_[size_t(l.field)]->setChecked(false);
  EditorRefresh();
}

// Returns false only when the write failed. Having nothing to write counts as success, so a caller
// can go on after true.
bool EntryEditor::Editor_Final_Apply_Changes() {
  Editor_Temp_ApplyChanges();
  if (buffer_.isEmpty()) return true;
  const EntryEditBuffer::FlushResult r = writeBuffer();
  if (r == EntryEditBuffer::FlushResult::Failed) return false;
  // The list is refilled only while it is the current tab and the file has really changed.
  if (r == EntryEditBuffer::FlushResult::Written && view_.currentTab() == 0) view_.showEntries();
  return true;
}

// Writes the buffer to the working file for both callers, which have made sure that it is not
// empty. On failure the edits stay and Forget is enabled again. On success the status text is left
// standing for the caller to replace.
EntryEditBuffer::FlushResult EntryEditor::writeBuffer() {
  forgetButton_->setEnabled(false);
  status(QStringLiteral("Applying Changes..."));
  QString error;
  qint64 notFound = 0;
  const QString file = view_.workingFile();
  const EntryEditBuffer::FlushResult r = buffer_.flush(core_, file, &error, &notFound);
  if (r == EntryEditBuffer::FlushResult::Failed) {
    status(QString());
    forgetButton_->setEnabled(true);
    core_.prompter().tell(
        QStringLiteral("ZUV-Error"),
        QStringLiteral("The changes made in the editor could not be written into \"%1\": %2\n"
                       "They are kept; they are written when the editor is left again, or can be forgotten.")
            .arg(file, error),
        MsgIcon::Critical);
    return r;
  }
  // The entry on screen is in the file now.
  ClearEditorDirty();
  // Entries that were not found are no failure: the user is told their number and the method
  // carries on.
  if (notFound > 0) {
    core_.prompter().tell(QStringLiteral("ZUV"),
                          QStringLiteral("%1 edited entries were no longer in the catalog and were not written.")
                              .arg(notFound),
                          MsgIcon::Exclamation);
  }
  // The callback is optional and runs only when the file was written, not when the flush had
  // nothing to do.
  if (r == EntryEditBuffer::FlushResult::Written && markChanged) markChanged();
  return r;
}

// Writes pending edits without leaving the editor. Unlike Editor_Final_Apply_Changes it keeps the
// list's rows and selection, and the entry on screen stays where it is. False means that the write
// failed and the edits are still buffered.
bool EntryEditor::flushPendingEdits() {
  if (!dirty_ && buffer_.isEmpty()) return true;
  Editor_Temp_ApplyChanges();
  // Asked again because the first test also lets an entry pass that is merely marked dirty, and
  // buffering it may leave nothing to write.
  if (buffer_.isEmpty()) return true;
  const EntryEditBuffer::FlushResult r = writeBuffer();
  if (r == EntryEditBuffer::FlushResult::Failed) return false;
  status(QString());
  if (r == EntryEditBuffer::FlushResult::Written) {
    // The list's rows hold the written lines, in their places and with
    // their selection, and the editor stays on its entry.
    view_.reloadEntryLines();
    // Needed because shownOldLine_ still holds the line from before the write. Reading the
    // reloaded row gives the next edit a key that is in the file.
    if (view_.currentTab() == 1) EditorRefresh();
  }
  return true;
}

// --- pickers ------------------------------------------------------------------------

void EntryEditor::jumpToClicked() {
  // Opens the list or closes it, depending on jumpListOpen_. Closing here makes no jump; that is
  // the work of jumpListLostFocus, which calls this first.
  if (!jumpListOpen_) {
    QWidget* bar = view_.editorNavigation();
    jumpList_->move(bar->x() + 3, bar->y() + bar->height() + 2);
    FillEntryPicker();
    jumpListOpen_ = true;
    jumpButton_->setChecked(true);
    jumpList_->show();
    jumpList_->raise();
    jumpListView_->setFocus(Qt::OtherFocusReason);
  } else {
    // Cleared before the list is hidden. Hiding takes the focus away, which calls
    // jumpListLostFocus again, and the flag makes that call return at once.
    jumpListOpen_ = false;
    jumpButton_->setChecked(false);
    jumpList_->hide();
  }
}

void EntryEditor::FillEntryPicker() {
  // The selection may have changed since the last refresh, and the model's rows come from the
  // stored walk, so the walk is renewed before the reload.
  refreshWalk();
  jumpModel_->reload();
  const qint64 n = EditorLastActFile;
  // Position 0 means that no entry is on screen; the list then opens with no row selected.
  if (n >= 1 && n <= jumpModel_->rowCount()) {
    const QModelIndex i = jumpModel_->index(int(n - 1), 0);
    jumpListView_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    jumpListView_->scrollTo(i);
  }
}

// Whether the keyboard is on a pop-up's own widgets (its list, its buttons)
// or nowhere: then it goes back into the editor when the pop-up closes.
static bool FocusOnPopup(QWidget* popup) {
  QWidget* f = QApplication::focusWidget();
  return !f || popup->isAncestorOf(f);
}

void EntryEditor::jumpListLostFocus() {
  if (!jumpListOpen_) return;
  // Asked before closing, since hiding the list moves the focus and the answer would no longer
  // tell where the user went.
  const bool refocus = FocusOnPopup(jumpList_);
  jumpToClicked();  // closes it
  const QModelIndexList sel = jumpListView_->selectionModel()->selectedRows();
  // Rows count from 0, so row 6 is position 7. With nothing selected the position stays and the
  // refresh shows the same entry.
  if (!sel.isEmpty()) position_ = sel.first().row() + 1;
  EditorRefresh();
  if (refocus) focusInto(contentTypeBox_);
}

void EntryEditor::toggleStylePicker() {
  // Opening the picker already marks the entry as dirty. This is harmless for the count, which
  // compares the lines and not the flag.
  MarkEditorDirty();
  if (!stylePickerOpen_) {
    CheckStylesOf();
    stylePickerOpen_ = true;
    styleButton_->setChecked(true);
    stylePicker_->show();
    stylePicker_->raise();
    styleList_->setFocus(Qt::OtherFocusReason);
  } else {
    stylePickerOpen_ = false;
    styleButton_->setChecked(false);
    stylePicker_->hide();
  }
}

void EntryEditor::CheckStylesOf() {
  // Reset at each opening. Otherwise one Cancel would make the picker ignore the ticks on its next
  // use as well.
  discardStyleChoice = false;
  const QString styles = controlText(FieldStyles);
  for (int i = 0; i < styleList_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = styleList_->topLevelItem(i);
    item->setCheckState(0, StyleIsTicked(styles, item->text(0)) ? Qt::Checked : Qt::Unchecked);
  }
}

void EntryEditor::styleListLostFocus() {
  if (!stylePickerOpen_) return;
  const bool refocus = FocusOnPopup(stylePicker_);
  // Clears stylePickerOpen_ before hiding, so the focus change this causes is stopped by the test
  // at the top.
  toggleStylePicker();  // closes it
  if (refocus) focusInto(controls_[FieldStyles]);
  // Cancel and Escape end here: the picker is closed and the field keeps its text.
  if (discardStyleChoice) return;
  QStringList ticked;
  for (int i = 0; i < styleList_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = styleList_->topLevelItem(i);
    if (item->checkState(0) == Qt::Checked) ticked << item->text(0);
  }
  // The ticked styles replace the whole text of the field, in the order of the list. filling_ is
  // not raised, so the change is counted like a typed one.
  static_cast<QLineEdit*>(controls_[FieldStyles])->setText(JoinStyles(ticked));
}

void EntryEditor::forgetClicked() {
  if (!core_.prompter().askYesNo(QStringLiteral("Forget changes..."),
                                 QStringLiteral("Are you sure that you want to lose all current editor-changes ?"),
                                 MsgIcon::None))
    return;
  buffer_.clear();
  // Must come before the refresh, which starts by buffering a dirty entry and would put the edit
  // just forgotten back into the buffer.
  ClearEditorDirty();
  EditorRefresh();
}

// --- events ---------------------------------------------------------------------------

bool EntryEditor::eventFilter(QObject* watched, QEvent* event) {
  // Handles the selection and correction of the year, the closing of both pop-ups and the choice
  // between applying and cancelling styles. Apart from the keys that close the style list, the
  // events watched for go on to their widgets.
  const QEvent::Type type = event->type();
  if (watched == yearEdit_) {
    if (type == QEvent::FocusIn) {
      // After the click that gave the focus has placed the cursor.
      QMetaObject::invokeMethod(yearEdit_, [t = yearEdit_] { t->setSelection(0, 4); }, Qt::QueuedConnection);
    } else if (type == QEvent::FocusOut) {
      yearFocusLost();
    }
    return false;
  }
  // A pop-up list closes when it loses the focus (not for its own context
  // menu).
  const bool lostFocus =
      type == QEvent::FocusOut && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason;
  // Every way of leaving the list counts as a jump to its selected row, be it the Jump button, a
  // double click or a click elsewhere.
  if (watched == jumpListView_ && lostFocus) {
    jumpListLostFocus();
    return false;
  }
  if (watched == styleList_) {
    if (lostFocus) {
      styleListLostFocus();
    } else if (type == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        styleListLostFocus();
        // The key is used up here, so the style list does not act on it a second time after it has
        // been closed.
        return true;
      }
      if (key == Qt::Key_Escape) {
        // Set before the call, because styleListLostFocus reads it to decide whether the ticks are
        // taken over.
        discardStyleChoice = true;
        styleListLostFocus();
        return true;
      }
    }
    return false;
  }
  if ((watched == styleApplyButton_ || watched == styleCancelButton_) && (type == QEvent::Enter || type == QEvent::MouseMove)) {
    // The button last under the pointer decides. Moving from Cancel to Apply turns the choice back
    // to keeping the ticks.
    discardStyleChoice = watched == styleCancelButton_;
    return false;
  }
  return QObject::eventFilter(watched, event);
}

void EntryEditor::status(const QString& text) { core_.status(text); }

}  // namespace zuv
