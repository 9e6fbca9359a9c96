#pragma once

// Runs postfix code on the value stack. Class-level only.
class TInterpreter {
public:
    // Runs CompileContext.Code and stores the top of the stack (0 when empty) in
    // CompileContext.Result. Channel references read Terminal->Kanal[n].Value in place: the
    // caller holds Terminal->ValuesLock. Allocates nothing.
    static void Interprete();
};
