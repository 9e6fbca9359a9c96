/*
 * Provides a test element and a property page that together exercise every row kind the page
 * builder offers. TestElement keeps one field per edited value and counts every setter call in
 * stores, so a test can see whether a row wrote back and how often. TestPage::Build adds the
 * main-page rows in the order TRowIndex names them. It then defines sub-page A, opened from the
 * two indexed rows, and sub-page B, nested in A. The sub-lister rows are linked to their pages
 * only after both sub-pages have been begun.
 */
#pragma once

#include "editing/uPropertyPages.h"
#include "persistence/uFileLoader.h"

#include <array>
#include <string>
#include <vector>

namespace edittest {

// An element with one property of every value type the rows edit; each setter counts its call.
// Item values (GetItem/SetItem) act on TFileLoad::CurrentItemIndex, as the curves of a chart do.
class TestElement : public TPersistent {
public:
    std::int32_t GetI1() const { return i1; }
    // The comma expression stores the value and then counts the call, so stores rises even when
    // the new value equals the old one.
    void SetI1(std::int32_t v) { i1 = v, ++stores; }
    std::int32_t GetI2() const { return i2; }
    void SetI2(std::int32_t v) { i2 = v, ++stores; }
    double GetR1() const { return r1; }
    void SetR1(double v) { r1 = v, ++stores; }
    double GetR2() const { return r2; }
    void SetR2(double v) { r2 = v, ++stores; }
    const std::string& GetText() const { return text; }
    void SetText(const std::string& s) { text = s, ++stores; }
    const std::string& GetSource() const { return source; }
    void SetSource(const std::string& s) { source = s, ++stores; }
    bool GetFlag() const { return flag; }
    void SetFlag(bool on) { flag = on, ++stores; }
    bool GetDisabled() const { return disabled; }
    void SetDisabled(bool on) { disabled = on, ++stores; }
    TColor GetColor() const { return color; }
    void SetColor(TColor c) { color = c, ++stores; }
    TFontData GetFont() const { return font; }
    void SetFont(const TFontData& f) { font = f, ++stores; }
    std::int32_t GetChoice() const { return choice; }
    void SetChoice(std::int32_t v) { choice = v, ++stores; }
    const std::string& GetFile() const { return file; }
    void SetFile(const std::string& s) { file = s, ++stores; }
    // at() makes a CurrentItemIndex outside 0..9 throw std::out_of_range rather than read past the
    // ten items.
    std::int32_t GetItem() const { return items.at(std::size_t(TFileLoad::CurrentItemIndex)); }
    void SetItem(std::int32_t v) { items.at(std::size_t(TFileLoad::CurrentItemIndex)) = v, ++stores; }
    std::string GetTableCaption() const { return "Tabelle: ok"; }
    // The pointers refer to the element's own vectors and stay valid only while the element lives.
    const std::vector<double>* GetXs() const { return &xs; }
    const std::vector<double>* GetYs() const { return &ys; }

    std::int32_t i1 = 1, i2 = 2;
    double r1 = 0.5, r2 = 2.5;
    std::string text = "Text";
    std::string source = "#1";
    bool flag = false;
    bool disabled = false;
    TColor color = 0x0000FF;
    TFontData font{.Name = "Sans", .Size = 12, .Color = 0x00FF00};
    std::int32_t choice = 0;
    std::string file;
    // Value-initialised to zeros; the indexed rows use items 3 and 5, both inside the ten entries.
    std::array<std::int32_t, 10> items{};
    std::vector<double> xs, ys;
    // Only the setters increment it, so it counts writes made through the page's rows and none of
    // the reads.
    int stores = 0;
};

// One row of every kind, and two sub-pages: A (an item's page, opened from two indexed rows)
// and B (nested in A, back to A).
class TestPage : public TEEPage {
public:
    // The enumerators follow the order in which Build adds the main-page rows, from the active
    // title down to the closing line; sub-page rows have no entry here.
    enum TRowIndex {
        rTitle,
        rLine,
        rInt,
        rReal,
        rIntPair,
        rRealPair,
        rIntDouble,
        rRealDouble,
        rText,
        rSource,
        rColor,
        rFont,
        rChoice,
        rPicture,
        rCheck,
        rHelp,
        rSubItem3,
        rCurve5,
        rLastLine,
    };

    void Build() override {
        BeginPage();
        TEEETitelActive::Add("Test", &TestElement::GetDisabled, &TestElement::SetDisabled);
        TEEELinie::Add();
        TEEEIntFeld::Add("Ganz", &TestElement::GetI1, &TestElement::SetI1);
        TEEERealFeld::Add("Real", &TestElement::GetR1, &TestElement::SetR1);
        // The pair and double rows are bound to the same I1/I2 and R1/R2 accessors as the single
        // rows, so a write through one shows in the others.
        TEEEIntPaar::Add("IPaar", "a", "b", &TestElement::GetI1, &TestElement::SetI1, &TestElement::GetI2,
                         &TestElement::SetI2);
        TEEERealPaar::Add("RPaar", "a", "b", &TestElement::GetR1, &TestElement::SetR1, &TestElement::GetR2,
                          &TestElement::SetR2);
        TEEEIntDoppel::Add("D1", "D2", &TestElement::GetI1, &TestElement::SetI1, &TestElement::GetI2,
                           &TestElement::SetI2);
        TEEERealDoppel::Add("R1", "R2", &TestElement::GetR1, &TestElement::SetR1, &TestElement::GetR2,
                            &TestElement::SetR2);
        TEEEZeichenfeld::Add("Text", &TestElement::GetText, &TestElement::SetText);
        TEEEEingang::Add(&TestElement::GetSource, &TestElement::SetSource);
        TEEEFarbe::Add("Farbe", &TestElement::GetColor, &TestElement::SetColor);
        TEEEFont::Add("Schrift", &TestElement::GetFont, &TestElement::SetFont);
        TEEEAuswahlbox::Add("Wahl", {"null", "eins", "zwei"}, &TestElement::GetChoice,
                            &TestElement::SetChoice);
        TEEEBildDatei::Add("Bild", &TestElement::GetFile, &TestElement::SetFile);
        TEEEAuswahlFeld::Add("Haken", "an", &TestElement::GetFlag, &TestElement::SetFlag);
        TEEEBeschreibung::Add(120, "Hilfe");
        TEEESubLister* item3 = TEEESubLister::Add("Punkt 3");
        // Marked as indexed with item 3, so the shared sub-page A edits that item; the curve row
        // below does the same for item 5.
        item3->Indexed = true;
        item3->ItemIndex = 3;
        TEEEEingColSub* curve5 =
            TEEEEingColSub::Add("Kurve 5", &TestElement::GetSource, &TestElement::SetSource,
                                &TestElement::GetColor, &TestElement::SetColor);
        curve5->Indexed = true;
        curve5->ItemIndex = 5;
        TEEELinie::Add();

        BeginSubPage(SubA);
        TEEEIndexTitel::Add("Punkt ");
        TEEEIntFeld::Add("Wert", &TestElement::GetItem, &TestElement::SetItem);
        TEEESubLister* toB = TEEESubLister::Add("Tabelle");
        EndSubPage();
        // Passing SubA as the second argument nests B in A, the page B leads back to.
        BeginSubPage(SubB, SubA);
        TEEETitel::Add("B");
        TEEEArrayViewer::Add(&TestElement::GetTableCaption, &TestElement::GetXs, &TestElement::GetYs);
        EndSubPage();
        // The links are made here because toB's row exists before SubB is begun, and all three
        // must name pages the builder has already set up.
        item3->SubListing = SubA;
        curve5->SubListing = SubA;
        toB->SubListing = SubB;
        EndPage();
    }

    TEESubListing* SubA = nullptr;
    TEESubListing* SubB = nullptr;
};

} // namespace edittest
