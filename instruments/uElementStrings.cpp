/*
 * Defines the captions shared by every instrument's property page. Each is a TResourceString built
 * from a key and a German default text. The key is "uovelementbasis." followed by the variable's
 * name.
 */
#include "instruments/uElementStrings.h"

namespace uovelementbasis {

// One definition per caption; every instrument page refers to these same objects through the
// header's extern declarations.
const TResourceString sovname{"uovelementbasis.sovname", "Name"};
const TResourceString sovnameout{"uovelementbasis.sovnameout", "Name Ausgang"};
const TResourceString sovshow{"uovelementbasis.sovshow", "zeigen"};
const TResourceString sovunit{"uovelementbasis.sovunit", "Einheit"};
const TResourceString sovin{"uovelementbasis.sovin", "Eingang"};
const TResourceString sovout{"uovelementbasis.sovout", "Ausgang"};
// Captions for an input/output choice: input, output, and both.
const TResourceString sovinout{"uovelementbasis.sovinout", "Ein- und Ausgang"};
const TResourceString sovmodus{"uovelementbasis.sovmodus", "Modus"};
const TResourceString sovorient{"uovelementbasis.sovorient", "Ausrichtung"};
const TResourceString sovhorz{"uovelementbasis.sovhorz", "Horizontal"};
const TResourceString sovvert{"uovelementbasis.sovvert", "Vertikal"};
const TResourceString sovpos{"uovelementbasis.sovpos", "Position"};
const TResourceString sovsize{"uovelementbasis.sovsize", "Abmaße"};
const TResourceString sovwidth{"uovelementbasis.sovwidth", "Breite"};
const TResourceString sovheight{"uovelementbasis.sovheight", "Höhe"};
const TResourceString sovinitval{"uovelementbasis.sovinitval", "Initialwert"};
const TResourceString sovsteuerkanal{"uovelementbasis.sovsteuerkanal", "Steuerkanal"};
// sovanimation and sovsendanim have the same default text but separate keys.
const TResourceString sovanimation{"uovelementbasis.sovanimation", "Sendeanimation"};
const TResourceString sovsendanim{"uovelementbasis.sovsendanim", "Sendeanimation"};
const TResourceString sovfont{"uovelementbasis.sovfont", "Schriftart"};
const TResourceString sovbackcol{"uovelementbasis.sovbackcol", "Hintergrundfarbe"};
const TResourceString sovframecol{"uovelementbasis.sovframecol", "Rahmenfarbe"};
const TResourceString sovframewidth{"uovelementbasis.sovframewidth", "Rahmenbreite"};
const TResourceString sovaktiv{"uovelementbasis.sovaktiv", "aktiv"};
// The number of decimal places, and in the next line whether that number is fixed.
const TResourceString sovdecimal{"uovelementbasis.sovdecimal", "Nachkommastellen"};
const TResourceString sovfixeddecim{"uovelementbasis.sovfixeddecim", "Feste Kommastellen"};
// The longest caption: bitmap files for an instrument's appearance.
const TResourceString sovbmpdarstellung{"uovelementbasis.sovbmpdarstellung",
                                        "Bitmapdateien für Instrumentendarstellung"};

} // namespace uovelementbasis
