#include "platform/uPictureStore.h"

#include "platform/uPictureFile.h"
#include "platform/uResourceStrings.h"

#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <map>

namespace {

const TResourceString sueberbudget{"upicturestore.sueberbudget", "übersteigt den Speicherrahmen für Bilder"};

// The pictures held, by file and version. Pictures may outlive the table at the program's end,
// so its own end is marked and the last holders then leave it alone.
struct TEntries {
    std::map<QString, std::weak_ptr<const QImage>> byKey;
    ~TEntries() { gone = true; }
    static inline bool gone = false;
};

TEntries& Entries() {
    static TEntries entries;
    return entries;
}

// The same file unchanged: same place, same time of its last change, same length.
QString KeyOf(const QFileInfo& info) {
    return info.canonicalFilePath() + QChar('\n') + QString::number(info.lastModified().toMSecsSinceEpoch()) +
           QChar('\n') + QString::number(info.size());
}

TPictureStore::TLoaded OverBudget() {
    TPictureStore::TLoaded result;
    result.error = TPictureStore::OverBudgetText();
    result.overBudget = true;
    return result;
}

TPictureStore::TLoaded TooLarge() {
    TPictureStore::TLoaded result;
    result.error = PictureTooLargeText();
    result.tooLarge = true;
    return result;
}

} // namespace

TLangText TPictureStore::OverBudgetText() {
    return sueberbudget;
}

TPictureStore::TLoaded TPictureStore::Load(const QString& path) {
    TLoaded result;
    const QFileInfo info(path);
    const QString key = KeyOf(info);
    auto& byKey = Entries().byKey;
    if (const auto it = byKey.find(key); info.isFile() && it != byKey.end())
        if (TPicture held = it->second.lock()) {
            result.picture = std::move(held);
            return result;
        }
    // The file and the size it declares decide before anything is decoded. A picture larger than
    // the whole budget is too large whatever is held now; the budget's reason is for one that
    // would fit were the others gone.
    const TPictureFileCheck check = CheckPictureFile(path);
    if (!check.error.IsEmpty()) {
        result.error = check.error;
        result.tooLarge = check.tooLarge;
        return result;
    }
    const qint64 declared = qint64(check.size.width()) * check.size.height() * 4;
    if (check.size.isValid() && declared > Budget) return TooLarge();
    if (check.size.isValid() && declared > Room()) return OverBudget();
    QImage read = ReadPictureFile(path, &result.error);
    if (read.isNull()) return result;
    read = std::move(read).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (read.isNull()) return result;
    const qint64 size = read.sizeInBytes();
    if (size > Budget) return TooLarge();
    if (size > Room()) return OverBudget();
    bytes += size;
    result.picture = TPicture(new QImage(std::move(read)), [key, size](const QImage* p) {
        bytes -= size;
        if (!TEntries::gone) {
            auto& entries = Entries().byKey;
            if (const auto it = entries.find(key); it != entries.end() && it->second.expired())
                entries.erase(it);
        }
        delete p;
    });
    byKey[key] = result.picture;
    return result;
}

bool TPictureStore::TReservation::Take(qint64 amount) {
    Release();
    if (amount < 0 || amount > Room()) return false;
    taken = amount;
    bytes += taken;
    return true;
}

void TPictureStore::TReservation::Release() {
    bytes -= taken;
    taken = 0;
}
