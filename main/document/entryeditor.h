#pragma once
#include "editor/editorfields.h"
#include "editor/entryeditbuffer.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTreeView;
class QTreeWidget;
class QWidget;

namespace zuv {

class Core;
class DocumentView;
class JumpListModel;

// The entry editor on the second tab of a document window: one entry of the
// listed (or selected) entries at a time in a panel of fields with lock
// boxes, the navigation bar above it, the jump list and the style picker.
// Edits are kept as pairs (old line, new line) and written into the working
// file in one rewrite when the editor is left, the list or tree is rebuilt,
// the window closes, or another command is about to read or rewrite the
// file (flushPendingEdits).
class EntryEditor : public QObject {
  Q_OBJECT
 public:
  EntryEditor(Core& core, DocumentView& view, QObject* parent = nullptr);
  ~EntryEditor() override;

  // Marks the window changed.
  std::function<void()> markChanged;

  // --- the procedures other code calls
  // A tab of the tab strip was chosen (the strip has already switched).
  void followTab();
  void setUpEditor();
  void addContentTypeItem(const QString& typeName);
  void EditorRefresh();
  void Comboenabling();
  void stepTrackNumber();
  void toggleStylePicker();
  void Editor_Temp_ApplyChanges();
  // Writes the pending edits; false when they could not be written (the
  // user has been told, the edits are kept).
  bool Editor_Final_Apply_Changes();
  // For every command that reads or rewrites the working file: writes the
  // pending edits first and shows the written lines in the list (rows,
  // order and selection kept). False when they could not be written: the
  // command should not go on.
  bool flushPendingEdits();
  void ClearEditorDirty();
  // The check box "Edit selected entries only" set by a program (the
  // dispatcher's edit commands): the position rule of a click, no refresh.
  void setCheck15(bool ticked);

  // --- state
  // The editor's controls have been set up (once per window).
  bool initialized() const { return initialized_; }
  // The style list closes without taking its ticks: Escape was pressed, or
  // the pointer was last over its Cancel button.
  bool discardStyleChoice = false;
  QString EditorLastPath;
  QString EditorLastCount = QStringLiteral("0");
  qint64 EditorLastActFile = 0;
  qint64 EditorLastRealFile = 0;
  qint64 editorPosition() const { return position_; }
  void setEditorPosition(qint64 p) { position_ = p; }
  bool editorDirty() const { return dirty_; }
  const EntryEditBuffer& buffer() const { return buffer_; }
  // The line the editor shows (the buffered version when there is one).
  QByteArray shownLine() const { return shownLine_; }

  // --- controls (by their field numbers, and the named ones)
  QWidget* fieldControl(int field) const;
  QString controlText(int field) const;
  void setControlText(int field, const QString& text);  // as the program, not an edit
  QCheckBox* lockBox(int field) const;                  // null for fields without one
  QCheckBox* selectedOnlyBox() const { return selectedOnlyBox_; }
  QPushButton* backButton() const { return backButton_; }
  QPushButton* nextButton() const { return nextButton_; }
  QPushButton* jumpButton() const { return jumpButton_; }
  QPushButton* applyLockedButton() const { return applyLockedButton_; }
  QPushButton* forgetButton() const { return forgetButton_; }
  QPushButton* styleButton() const { return styleButton_; }
  QLabel* positionLabel() const { return positionLabel_; }
  QLabel* changesLabel() const { return changesLabel_; }
  QGroupBox* entryFrame() const { return entryFrame_; }
  QGroupBox* generalFrame() const { return generalFrame_; }
  QComboBox* contentTypeBox() const { return contentTypeBox_; }
  QComboBox* genreBox() const { return genreBox_; }
  QComboBox* mediumBox() const { return mediumBox_; }
  QScrollBar* trackSpin() const { return trackSpin_; }
  QFrame* stylePicker() const { return stylePicker_; }
  QTreeWidget* styleList() const { return styleList_; }
  QPushButton* styleApplyButton() const { return styleApplyButton_; }
  QPushButton* styleCancelButton() const { return styleCancelButton_; }
  QFrame* jumpList() const { return jumpList_; }
  QTreeView* jumpListView() const { return jumpListView_; }
  QPushButton* jumpListButton() const { return jumpListButton_; }
  JumpListModel* jumpListModel() const { return jumpModel_; }

  // The buttons' actions, as a click does them.
  void backClicked();
  void nextClicked();
  void check15Clicked();
  void applyLockedClicked();
  void forgetClicked();
  void jumpToClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildPanel();
  void buildNavigation();
  void buildPickers();
  void MarkEditorDirty();
  // The values of the fields the user changed, and the entry's line with
  // them, as the buffer takes it.
  FieldValues editedValues() const;
  QByteArray editedLine() const;
  // The header and "Forget all changes" after an edit of the entry shown.
  void showChangeState();
  // The position ("Entry 1 of 9") and the changes note, each shown whole.
  void setHeader(const QString& position, const QString& changes);
  void ShowEntryInEditor(const QByteArray& line);
  void ClearEditorField(int n);
  void ApplyLockedToAll();
  EntryEditBuffer::FlushResult writeBuffer();
  void FillEntryPicker();
  void CheckStylesOf();
  void jumpListLostFocus();
  void styleListLostFocus();
  void yearFocusLost();
  void enableControls(int which, qint64 position, qint64 count);
  // Gives an editor field the keyboard (when it can take it).
  void focusInto(QWidget* to);
  void status(const QString& text);
  bool locked(int field) const;
  // The walked rows: all rows, or the selected ones while "Edit selected
  // entries only" is ticked.
  qint64 walkedCount() const;
  int walkedRow(qint64 position) const;  // 0-based list row of a 1-based position
  void refreshWalk();

  Core& core_;
  DocumentView& view_;
  EntryEditBuffer buffer_;
  bool initialized_ = false;
  bool dirty_ = false;
  int filling_ = 0;  // controls are being set by the program
  qint64 position_ = 0;
  QByteArray shownOldLine_;  // the row's line of the entry shown
  QByteArray shownLine_;     // what was shown (its buffered version, if any)
  std::array<QString, kEditorFieldCount + 1> shown_;  // each field's text as shown
  bool walkSelected_ = false;
  QList<QPair<int, int>> walkIntervals_;
  std::vector<qint64> walkStarts_;  // positions before each interval
  qint64 walkCount_ = 0;
  bool stylePickerOpen_ = false;
  bool jumpListOpen_ = false;

  // panel
  QGroupBox* entryFrame_ = nullptr;
  QGroupBox* generalFrame_ = nullptr;
  std::array<QWidget*, kEditorFieldCount + 1> controls_{};
  std::array<QCheckBox*, kEditorFieldCount + 1> locks_{};
  std::array<QLabel*, kEditorFieldCount + 1> captions_{};
  QComboBox* contentTypeBox_ = nullptr;
  QComboBox* genreBox_ = nullptr;
  QComboBox* mediumBox_ = nullptr;
  QLineEdit* yearEdit_ = nullptr;
  QScrollBar* trackSpin_ = nullptr;
  QPushButton* styleButton_ = nullptr;
  QLabel* readOnlyLabel_ = nullptr;
  // navigation bar
  QCheckBox* selectedOnlyBox_ = nullptr;
  QPushButton* backButton_ = nullptr;
  QPushButton* nextButton_ = nullptr;
  QPushButton* jumpButton_ = nullptr;
  QPushButton* applyLockedButton_ = nullptr;
  QPushButton* forgetButton_ = nullptr;
  QLabel* positionLabel_ = nullptr;
  QLabel* changesLabel_ = nullptr;
  // pickers
  QFrame* stylePicker_ = nullptr;
  QTreeWidget* styleList_ = nullptr;
  QPushButton* styleApplyButton_ = nullptr;
  QPushButton* styleCancelButton_ = nullptr;
  QFrame* jumpList_ = nullptr;
  QTreeView* jumpListView_ = nullptr;
  QPushButton* jumpListButton_ = nullptr;
  JumpListModel* jumpModel_ = nullptr;
};

}  // namespace zuv
