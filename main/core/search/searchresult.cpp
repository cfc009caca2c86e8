#include "search/searchresult.h"

#include "catalog/catalog.h"
#include "catalog/catalogheader.h"
#include "catalog/entrydisplay.h"
#include "search/lineblocks.h"

#include <cstring>

namespace zuv {

namespace {
// The hits go behind an empty catalog's header and folder section, so the
// same bytes serve as the result rows' catalog.
const QByteArray kRowsHead = EncodeCatalogHeader(kHeaderSize + 3) + "\r\n";
}  // namespace

void SearchResult::clear() { *this = SearchResult(); }

// The rows' lines behind an empty catalog's header, where each starts, and
// the folder of each.
struct SearchRows {
  lineblocks::GrowingBuffer bytes;
  lineblocks::GrowingArray<qint64> starts;
  lineblocks::GrowingArray<quint32> folders;
};

quint32 SearchResult::count() const { return rows_ ? quint32(rows_->starts.size()) : 0; }

quint32 SearchResult::folderOf(quint32 row) const { return rows_->folders[row]; }

QByteArrayView SearchResult::line(quint32 row) const {
  const qint64 b = rows_->starts[row];
  const qint64 e = (row + 1 < count() ? rows_->starts[row + 1] : qint64(rows_->bytes.size())) - 2;
  return QByteArrayView(rows_->bytes.data() + b, e - b);
}

QByteArrayView SearchResult::body() const {
  return rows_ ? rows_->bytes.view().sliced(kRowsHead.size()) : QByteArrayView();
}

void SearchResult::reserve(qint64 lineBytes) {
  // The room first, the head after it: a large result takes the large block
  // kept from the one before whole, not a small piece of it.
  const bool fresh = !rows_;
  if (fresh) rows_ = std::make_shared<SearchRows>();
  rows_->bytes.reserve(size_t(kRowsHead.size() + lineBytes));
  if (fresh) rows_->bytes.append(kRowsHead.constData(), size_t(kRowsHead.size()));
}

std::shared_ptr<const void> SearchResult::attachReader() {
  if (!rows_) reserve(0);
  rows_->bytes.attachReader();
  std::shared_ptr<SearchRows> rows = rows_;
  return std::shared_ptr<const void>(rows.get(), [rows](const void*) { rows->bytes.detachReader(); });
}

void SearchResult::append(QByteArrayView line) {
  if (!rows_) reserve(0);
  const qint64 at = qint64(rows_->bytes.size());
  rows_->bytes.appendLine(line);  // first: should it fail, the row is not counted
  rows_->starts.push_back(at);
  totalSize_ += EntrySizeValue(line);
  // Rows of one folder come one after another: the folder is looked up
  // when its 8 bytes change.
  quint64 raw;
  std::memcpy(&raw, line.data(), sizeof raw);
  if (!haveLast_ || raw != lastKey_) {
    const FolderKey key = *FolderKeyOf(line.first(kFolderIdLength));
    auto it = folderIndex_.constFind(key);
    if (it == folderIndex_.constEnd()) {
      it = folderIndex_.insert(key, quint32(folderKeys_.size()));
      folderKeys_.push_back(key);
    }
    lastKey_ = raw;
    lastFolder_ = it.value();
    haveLast_ = true;
  }
  rows_->folders.push_back(lastFolder_);
}

void SearchResult::setFolderPaths(QStringList paths) {
  folderPaths_ = std::move(paths);
  resolved_ = true;
}

QString SearchResult::folderText(quint32 row) const {
  if (!resolved_ || row >= count()) return QString::fromLatin1(kNotResolved);
  return folderPaths_.at(qsizetype(rows_->folders[row]));
}

double SearchResult::size(quint32 row) const { return EntrySizeValue(line(row)); }

std::shared_ptr<const CatalogSnapshot> SearchResult::snapshot() const {
  if (snapshot_) return snapshot_;
  if (!rows_) {
    snapshot_ = CatalogSnapshot::fromBytes(kRowsHead);
    return snapshot_;
  }
  // The snapshot reads the rows' own bytes; it keeps them alive.
  struct Holder {
    std::shared_ptr<SearchRows> rows;
    std::shared_ptr<const CatalogSnapshot> snapshot;
  };
  auto holder = std::make_shared<Holder>();
  holder->rows = rows_;
  holder->snapshot = CatalogSnapshot::fromBytes(
      QByteArray::fromRawData(rows_->bytes.data(), qsizetype(rows_->bytes.size())));
  snapshot_ = std::shared_ptr<const CatalogSnapshot>(holder, holder->snapshot.get());
  return snapshot_;
}

QString FoundLabelText(qint64 rows) {
  return QStringLiteral("Found: ") + QString::number(rows) +
         (rows == 1 ? QStringLiteral(" Entry") : QStringLiteral(" Entries"));
}

}  // namespace zuv
