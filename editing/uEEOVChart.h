#pragma once

#include "editing/uPropertyPages.h"

// What the pages of the time chart and the XY chart share: the curve-count row with the ten
// curve rows, the scale rows of the main page and the five sub-pages. One curve page serves all
// ten curves and one Y-axis page all six Y axes: the row that opens them gives them its item
// (curve n, axis n). The axes page opens the X-axis page (item 0, the X marks' decimals) and the
// Y-axis page; both return to it.
class TEEChart : public TEEPage {
public:
    // The main page's row of curve n (1..10).
    TEEEEingColSub* CurveRow(int n) const { return curveRows[n]; }
    TEEESubLister* AxesRow() const { return axesRow; }
    TEEESubLister* ControlRow() const { return controlRow; }
    // The axes page's row of axis n (0: X, 1..6: Y).
    TEEESubLister* AxisRow(int n) const { return axisRows[n]; }

    TEESubListing* CurvePage() const { return curvePage; }
    TEESubListing* AxesPage() const { return axesPage; }
    TEESubListing* XAxisPage() const { return xAxisPage; }
    TEESubListing* YAxisPage() const { return yAxisPage; }
    TEESubListing* ControlPage() const { return controlPage; }

protected:
    // The texts and X-range accessors by which the two charts' pages differ.
    struct TTexts {
        const TResourceString* curveSettings;
        const TResourceString* curveColor;
        const TResourceString* curveStrength;
        const TResourceString* curveAxis;
        // Below the curve page's rows; none on the time chart's.
        const TResourceString* curveDescription;
        int curveDescriptionHeight;
        const TResourceString* axes;
        const TResourceString* xAxisSettings;
        const TResourceString* yAxisQty;
        const TResourceString* yAxisSettings;
        // Between the Y-axis caption and the axis number.
        const char* yAxisGap;
        const TResourceString* axisTitle;
        const TResourceString* xRange;
        const TResourceString* yRange;
        const TResourceString* spacing;
        const TResourceString* spacingX;
        const TResourceString* spacingY;
        const TResourceString* decimal;
        const TResourceString* fixedDecimals;
        const TResourceString* axisColor;
        const TResourceString* scaleFont;
        const TResourceString* titleFont;
        const TResourceString* arrangement;
        const TResourceString* left;
        const TResourceString* controlDescription;
        int controlDescriptionHeight;
        TFLGetter<double> getXMin;
        TFLSetter<double> setXMin;
        TFLGetter<double> getXMax;
        TFLSetter<double> setXMax;
    };
    virtual const TTexts& Texts() const = 0;

    // "Anzahl Kurven" and the ten curve rows, captioned prefix + n; only the curves in use show.
    void AddCurveRows(const QString& qtyCaption, const QString& prefix);
    // The X range, the range of Y axis 1, a line and the mark spacing of the X axis and Y axis 1.
    void AddScaleRows();
    // The buttons to the axes page and the control page, a line between them.
    void AddSubPageRows(const QString& axesCaption, const QString& controlCaption);
    // After the main page's last row.
    void AddSubPages();

private:
    void CurveQtyChanged(TPersistent* element);
    void AxisQtyChanged(TPersistent* element);
    void AddCurvePage();
    void AddAxesPage();
    void AddXAxisPage();
    void AddYAxisPage();
    void AddControlPage();

    TEEEEingColSub* curveRows[11] = {};
    TEEESubLister* axesRow = nullptr;
    TEEESubLister* controlRow = nullptr;
    TEEESubLister* axisRows[7] = {};
    TEESubListing* curvePage = nullptr;
    TEESubListing* axesPage = nullptr;
    TEESubListing* xAxisPage = nullptr;
    TEESubListing* yAxisPage = nullptr;
    TEESubListing* controlPage = nullptr;
};
