/*
 * Turns a two-column text file into a function that formula expressions can call by the table's
 * name. PrepareLUT runs three steps in order: LoadLUTFile fills xs and ys, CheckAscending demands
 * strictly rising x, and only then BuildIndex lays a grid of equal cells over the x range so
 * FastIndex can jump near a row before scanning. Lookup is reached through the definition built in
 * the constructor and reads the columns and index under Terminal->ValuesLock. That is why
 * StatusLine and the destructor take the same lock before changing what Lookup reads.
 */
#include "instruments/uOVLUT.h"

#include "channels/uNumConvert.h"
#include "channels/uTerminal.h"
#include "instruments/uElementHooks.h"
#include "instruments/uFunctionPictures.h"
#include "instruments/uPaintedLabel.h"
#include "persistence/uFileHandling.h"
#include "persistence/uLineFile.h"
#include "persistence/uMessageSink.h"
#include "platform/uResourceStrings.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

const TResourceString slutdenom{"uovlut.slutdenom", "LUT"};
const TResourceString slutkeinedatei{"uovlut.slutkeinedatei", "Keine Datei angegeben!"};
const TResourceString slutfehleroeffnen{"uovlut.slutfehleroeffnen", "Fehler beim Öffnen der Datei."};
const TResourceString slutfehlerladen{"uovlut.slutfehlerladen", "Fehler beim Laden der Datei"};
const TResourceString slutfehleraufsteigend{"uovlut.slutfehleraufsteigend",
                                            "Fehler: Indexwerte müssen aufsteigend sein."};
const TResourceString slutanforderfuellt{"uovlut.slutanforderfuellt", "Anforderungen erfüllt."};
const TResourceString sluttabelle{"uovlut.sluttabelle", "Wertetabelle"};
const TResourceString slutnamedoppelt{"uovlut.slutnamedoppelt",
                                      "Eine andere Lookup-Tabelle hat schon diesen Namen. Tabellen "
                                      "gleichen Namens sind nicht aufrufbar; bitte umbenennen:"};
const TResourceString slutnamefunktion{"uovlut.slutnamefunktion",
                                       "Eine Funktion der Formelsprache geht diesem Namen vor, die Tabelle "
                                       "ist so nicht aufrufbar; bitte umbenennen. Funktion:"};

constexpr int StartWidth = 160;
constexpr int StartHeight = 40;
constexpr int StartFrameWidth = 4;
constexpr int LabelHeight = 20;
const QRect PictureRect(0, 0, 24, 20);

// Tolerances of the index: a row within GridTolerance of a cell start counts as at it; an
// argument within RowTolerance of a row's x sits on that row.
constexpr double GridTolerance = 1e-6;
constexpr double RowTolerance = 1e-8;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The plain function handed to TDynaFunctionDefins: the table pointer given in the constructor
// comes back as void* and is turned back into this table.
double LookupOf(void* table, double x) {
    return static_cast<const TOVLUT*>(table)->Lookup(x);
}

std::string Trimmed(const std::string& s) {
    // Every byte up to 32 counts as blank, so spaces, tabs, line ends and other control characters
    // are cut at both ends; a name made only of such bytes gives an empty string.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    const auto first = std::find_if_not(s.begin(), s.end(), blank);
    const auto last = std::find_if_not(s.rbegin(), s.rend(), blank).base();
    return first < last ? std::string(first, last) : std::string();
}

// One line of the file: x, one blank or TAB, y. The x column must be finite for the index.
bool ParseRow(const std::string& line, double& x, double& y) {
    // Only the first blank or TAB splits the line and everything after it goes to the y
    // conversion, e.g. "2.5 7" gives x 2.5 and y 7; a line with no separator fails.
    const std::size_t gap = line.find_first_of(" \t");
    if (gap == std::string::npos) return false;
    bool ok = false;
    x = TryStrToFloatAnySep(std::string_view(line).substr(0, gap), ok);
    // An infinite or NaN x is refused because BuildIndex and FastIndex compute cell widths and
    // cell numbers from x; y may be any value the conversion accepts.
    if (!ok || !std::isfinite(x)) return false;
    y = TryStrToFloatAnySep(std::string_view(line).substr(gap + 1), ok);
    return ok;
}

} // namespace

TOVLUT::TOVLUT(QWidget* owner)
    : TOVElement(owner), definition(std::make_unique<TDynaFunctionDefins>(&LookupOf, this)) {
    ElementType = etLUT;
    InternalName = "OVLUT";
    SourceKind = skNone;
    Section = section;
    resize(StartWidth, StartHeight);
    nameLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    fileLabel = new TPaintedLabel(this, Qt::AlignLeft | Qt::AlignVCenter);
    // The name label starts at 28 so PictureRect, drawn at the top left by paintEvent, stays
    // uncovered; the file label takes the second row.
    nameLabel->setGeometry(28, 0, StartWidth - 3, LabelHeight);
    fileLabel->setGeometry(3, LabelHeight, StartWidth - 3, LabelHeight);
    SetFrameWidth(StartFrameWidth);
    SetName(RSUtf8(slutdenom));
    MakeEditImage();
}

TOVLUT::~TOVLUT() {
    Unregister();
    {
        // A receive thread may be inside a lookup of this table.
        std::unique_lock<TValuesLock> guard;
        if (Terminal) guard = std::unique_lock(Terminal->ValuesLock);
        // Cleared while ValuesLock is held, when a terminal exists, so the pointer does not change
        // in the middle of a lookup running under that lock; the definition then moves to Retire
        // instead of being destroyed with the element.
        definition->Table = nullptr;
    }
    TDynaFunctionManager::Retire(std::move(definition));
}

TOVLUT* TOVLUT::ElemCreate() {
    return CreateOnCurrentSheet<TOVLUT>();
}

void TOVLUT::DefineRecord() {
    section = &TFLSet::Create("OVLUT", &TOVLUT::ElemCreate);
    DeclareDisabled();
    DeclareName();
    TFLEBool::Create("showDenom", &TOVLUT::GetShowDenom, &TOVLUT::SetShowDenom);
    DeclarePosition();
    DeclareSize();
    TFLEString::Create("filename", &TOVLUT::GetFileName, &TOVLUT::SetFileName).FileName = true;
    TFLEBool::Create("interpolate", &TOVLUT::GetInterpolate, &TOVLUT::SetInterpolate);
    TFLEBool::Create("hideInRun", &TOVElement::HideInRun);
}

bool TOVLUT::PrepareLUT() {
    // The index is built only for columns that passed both the load and the ascending check;
    // otherwise ready stays false.
    ready = LoadLUTFile() && CheckAscending();
    if (ready) BuildIndex();
    return ready;
}

bool TOVLUT::LoadLUTFile() {
    if (fileName.empty()) {
        status = slutkeinedatei;
        return false;
    }
    TLineReader reader;
    if (!reader.ReadFile(TFileHandling::InProjectFolder(fileName))) {
        status = slutfehleroeffnen;
        return false;
    }
    std::vector<double> x;
    std::vector<double> y;
    std::string line;
    bool failed = false;
    // Reading stops at the end of the file or at the first empty line, so rows after an empty line
    // are ignored.
    while (reader.ReadLine(line) && !line.empty()) {
        double xv = 0;
        double yv = 0;
        if (!ParseRow(line, xv, yv)) {
            failed = true;
            break;
        }
        x.push_back(xv);
        y.push_back(yv);
    }
    // A file without a row is as unusable as a bad one, and says so.
    if (failed || x.empty()) {
        status = slutfehlerladen;
        // Emptied columns make Lookup yield NaN until a later load succeeds.
        xs.clear();
        ys.clear();
        return false;
    }
    xs = std::move(x);
    ys = std::move(y);
    return true;
}

bool TOVLUT::CheckAscending() {
    if (xs.empty()) return false;
    for (std::size_t i = 1; i < xs.size(); ++i)
        if (!(xs[i] > xs[i - 1])) {
            status = slutfehleraufsteigend;
            return false;
        }
    status = slutanforderfuellt;
    return true;
}

void TOVLUT::BuildIndex() {
    const int count = int(xs.size());
    xmin = xs.front();
    xmax = xs.back();
    grid.assign(std::size_t(count), 0);
    // A single row has nothing to divide; grid keeps one cell and FastIndex answers from its end
    // checks, because xmin equals xmax and every argument is at or beyond one of them.
    if (count < 2) {
        cellWidth = 0;
        return;
    }
    // Cell i starts at xmin + i * cellWidth and grid[i] is the last row whose x is at most that
    // start plus GridTolerance. Example: x = 0, 1, 5, 6 gives cellWidth 2, starts 0, 2, 4, 6 and
    // grid 0, 1, 1, 3. row only grows, so the loop is linear in the row count.
    cellWidth = (xmax - xmin) / (count - 1);
    int row = 0;
    for (int i = 0; i < count; ++i) {
        const double start = xmin + i * cellWidth;
        while (row + 1 < count && xs[std::size_t(row + 1)] <= start + GridTolerance)
            ++row;
        grid[std::size_t(i)] = row;
    }
}

int TOVLUT::FastIndex(double x) const {
    const int last = int(xs.size()) - 1;
    // Arguments at or past either end, within RowTolerance, map to the first or last row, which
    // also keeps the cell number below in range.
    if (x >= xmax - RowTolerance) return last;
    if (x <= xmin + RowTolerance) return 0;
    // A range too wide for a double gives no usable cell; the scans below still find the row.
    double cell = std::trunc((x - xmin) / cellWidth + GridTolerance);
    // The negated test also catches a NaN quotient, which then falls to cell 0.
    if (!(cell >= 0)) cell = 0;
    cell = std::min(cell, double(last));
    int row = grid[std::size_t(cell)];
    if (std::abs(x - xs[std::size_t(row)]) <= RowTolerance) return row;
    // From the grid's guess, which rounding may place on either side, the two scans reach the last
    // row whose x less RowTolerance does not exceed x.
    while (row > 0 && xs[std::size_t(row)] - RowTolerance > x)
        --row;
    while (row < last && !(xs[std::size_t(row + 1)] - RowTolerance > x))
        ++row;
    // Example with x = 0, 1, 5, 6 and argument 4.5: cell trunc(2.25) = 2, grid[2] = 1, row 1 is
    // not at 4.5, the downward scan stays and the upward scan stops because 5 > 4.5, giving row 1.
    return row;
}

int TOVLUT::GetNextGreater(double x, int row) const {
    // There is no partner past the last row, or when x lies on or before the row's own x; Lookup
    // then returns that row's y unchanged, which is also how arguments below the first x keep the
    // first y.
    if (row >= int(xs.size()) - 1 || xs[std::size_t(row)] + RowTolerance >= x) return row;
    return row + 1;
}

double TOVLUT::Lookup(double x) const {
    // A grid whose size differs from the columns was not built for them, so the call yields NaN
    // instead of reading it.
    if (std::isnan(x) || xs.empty() || grid.size() != xs.size()) return NaN;
    const int a = FastIndex(x);
    if (!interpolate) return ys[std::size_t(a)];
    const int b = GetNextGreater(x, a);
    const double ya = ys[std::size_t(a)];
    if (a == b) return ya;
    const double xa = xs[std::size_t(a)];
    // Straight line between rows a and b; e.g. x = 0, 1, 5, 6 with y = 0, 10, 50, 0 and argument 3
    // gives 10 + 2 * 40 / 4 = 30.
    return ya + (x - xa) * (ys[std::size_t(b)] - ya) / (xs[std::size_t(b)] - xa);
}

std::string TOVLUT::StatusLine() {
    {
        std::unique_lock<TValuesLock> guard;
        // The file is reloaded while the lock is held, since evaluations may be calling Lookup on
        // the columns being replaced.
        if (Terminal) guard = std::unique_lock(Terminal->ValuesLock);
        PrepareLUT();
    }
    if (ready) {
        // A usable file still reports a refusal when the name cannot be called, replacing the
        // success text.
        TLangText refusal = NameRefusal();
        if (!refusal.IsEmpty()) status = std::move(refusal);
    }
    return (TLangText(sluttabelle) + ": " + status).Utf8();
}

TLangText TOVLUT::NameRefusal() const {
    // A function of the formula language takes precedence; otherwise only other tables that are
    // enabled and ready count as clashes, so a broken or disabled twin does not block this one.
    const std::string function = TDynaFunctionManager::ShadowingFunction(GetName());
    if (!function.empty()) return TLangText(slutnamefunktion) + " \"" + function + "\"";
    for (TOVElement* e : SheetHooks().Elements()) {
        const auto* other = dynamic_cast<const TOVLUT*>(e);
        if (other && other != this && !other->Disabled && other->Ready() &&
            TDynaFunctionManager::NamesCollide(other->GetName(), GetName()))
            return TLangText(slutnamedoppelt) + " \"" + GetName() + "\"";
    }
    return {};
}

void TOVLUT::RefuseName() {
    status = NameRefusal();
    // When no reason is found now, the duplicate-name text is used so the status is not left
    // empty.
    if (status.IsEmpty()) status = TLangText(slutnamedoppelt) + " \"" + GetName() + "\"";
}

void TOVLUT::UpdateTitle() {
    nameLabel->SetCaption(showDenom ? GetName() : std::string());
}

void TOVLUT::PanelResize() {
    // Both labels stay 3 pixels narrower than the element, never negative, and the file label is
    // given the file name again.
    const int w = std::max(width() - 3, 0);
    nameLabel->resize(w, LabelHeight);
    fileLabel->resize(w, LabelHeight);
    fileLabel->ShowFileName(fileName);
}

void TOVLUT::Duplicate() {
    TOVLUT* copy = ElemCreate();
    if (!copy) return;
    if (section) section->ValueCopy(copy, this);
    copy->move(0, 0);
    ElementChanged(copy);
    for (TOVElement* e : SheetHooks().Elements()) {
        const auto* other = dynamic_cast<const TOVLUT*>(e);
        // After the copy takes this table's values, every table on the sheet except the copy, this
        // one included, is compared with the copy's name, and the first clash shows one message.
        if (other && other != copy && TDynaFunctionManager::NamesCollide(other->GetName(), copy->GetName())) {
            MessageSink().ShowMessage(RSUtf8(slutnamedoppelt) + " \"" + copy->GetName() + "\"");
            break;
        }
    }
}

void TOVLUT::ShowCompileState() {
    // Inactive when switched off or unnamed; the compiled colour needs both a usable file and a
    // successful compile, and anything else shows the error colour.
    if (Disabled || GetName().empty())
        SetFramePen(InactiveFrameColor);
    else if (ready && Compiled)
        SetFramePen(CompiledFrameColor);
    else
        SetFramePen(ErrorFrameColor);
}

void TOVLUT::SetShowDenom(bool on) {
    showDenom = on;
    UpdateTitle();
    ElementChanged(this);
}

void TOVLUT::SetFileName(const std::string& name) {
    fileName = Trimmed(name);
    fileLabel->ShowFileName(fileName);
    ElementChanged(this);
}

void TOVLUT::SetInterpolate(bool on) {
    interpolate = on;
    ElementChanged(this);
}

void TOVLUT::paintEvent(QPaintEvent* event) {
    TOVElement::paintEvent(event);
    QPainter p(this);
    p.drawImage(PictureRect, LUTPicture());
}

void TOVLUT::resizeEvent(QResizeEvent*) {
    PanelResize();
}
