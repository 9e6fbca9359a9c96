#pragma once

#include "expression/uDynaFunctionManager.h"
#include "instruments/uElementHooks.h"
#include "instruments/uOVElementBasis.h"
#include "platform/uLangText.h"

#include <memory>
#include <string>
#include <vector>

class TPaintedLabel;
class QResizeEvent;

// A lookup table: two columns of numbers read from a text file, callable from any source under
// the table's name as a function of one argument, x -> y. Without interpolation x is rounded
// down to the next smaller table x; with it, y is interpolated linearly between the rows. Below
// the first and above the last x the ends hold.
//
// Threads: the columns and the index change only on the main thread while disconnected (compile
// passes, the property page's status line, the latter under Terminal->ValuesLock); Lookup runs
// inside evaluations under Terminal->ValuesLock.
class TOVLUT : public TOVElement, public TDynaTable {
public:
    explicit TOVLUT(QWidget* owner);
    ~TOVLUT() override;

    // A new lookup table on the current sheet, shown; null while there is no sheet.
    static TOVLUT* ElemCreate();
    // Declares the section "OVLUT".
    static void DefineRecord();

    // The table as a function; NaN for a NaN argument and for a table without rows.
    double Lookup(double x) const;

    // Loads the file, checks the x column and builds the index; true when the table is usable.
    bool PrepareLUT() override;
    bool LoadLUTFile();
    bool CheckAscending();
    void BuildIndex();
    // The last row whose x is at most x (row 0 below the first x).
    int FastIndex(double x) const;
    // The row to interpolate towards from row.
    int GetNextGreater(double x, int row) const;

    const std::string& TableName() const override { return GetName(); }
    TDynaFunctionDefins& Definition() override { return *definition; }
    void SetTableCompiled(bool compiled) override { Compiled = compiled; }
    // The status tells why the name cannot be called.
    void RefuseName() override;
    // Why a source could not call the table by its name (a function takes it first, or another
    // usable table bears it); empty when it can.
    TLangText NameRefusal() const;

    void UpdateTitle() override;
    void PanelResize() override;
    void Duplicate() override;
    void ShowCompileState() override;
    TEEListing* EditorListing() override { return EditingHooks().EditorListing(TElementRecord::LUT); }

    // For the property page: "Wertetabelle: " and the status after loading the file again, or
    // why the name cannot be called when the file is fine.
    std::string StatusLine();
    const std::vector<double>& XColumn() const { return xs; }
    const std::vector<double>& YColumn() const { return ys; }
    // The columns where the table holds them, for the value page's view.
    const std::vector<double>* XValues() const { return &xs; }
    const std::vector<double>* YValues() const { return &ys; }
    bool Ready() const { return ready; }
    const TLangText& Status() const { return status; }

    bool GetShowDenom() const { return showDenom; }
    void SetShowDenom(bool on);
    const std::string& GetFileName() const { return fileName; }
    // Blanks and control characters around the name are dropped.
    void SetFileName(const std::string& name);
    bool GetInterpolate() const { return interpolate; }
    void SetInterpolate(bool on);

    TPaintedLabel& NameLabel() const { return *nameLabel; }
    TPaintedLabel& FileLabel() const { return *fileLabel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static inline TFLSet* section = nullptr;

    std::unique_ptr<TDynaFunctionDefins> definition;
    TPaintedLabel* nameLabel;
    TPaintedLabel* fileLabel;
    bool showDenom = true;
    std::string fileName;
    bool interpolate = false;

    std::vector<double> xs;
    std::vector<double> ys;
    bool ready = false;
    TLangText status;
    double xmin = 0;
    double xmax = 0;
    double cellWidth = 0;
    std::vector<int> grid;
};
