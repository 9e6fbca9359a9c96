#pragma once

class TOVElement;

// The compile driver: compiles the source of every instrument, registers each with the channels
// it reads (receiver) or writes (sender), and evaluates it when one of those channels changes.

// Compiles every instrument of every sheet and rebuilds all registrations and the refresh list.
// Main thread; does nothing while the channel store is connected, so no evaluation runs meanwhile.
void CompileAndInit();

// Evaluates a compiled number source (kinds 1 and 4) and hands the result to SetValue (number).
// Under Terminal->ValuesLock, on the thread that delivered the value. A disabled element is never
// run: its tokens may refer to memory functions freed by a later pass.
void Calculate(TOVElement* element);
// Hands the text of the element's one input channel to SetValue (text): kind 2, and kind 4 when
// the source is a single channel. Under Terminal->ValuesLock.
void CalculateString(TOVElement* element);

// Shows or hides every element that is not attached and is disabled or hidden while running.
void SetHiddenElementsVisible(bool show);

// Makes Calculate and CalculateString the channel store's evaluation; once at start-up.
void InstallCompileDriver();

// The lookup-table step of every pass, run before any source is read: it fills the list of
// lookup-table functions (DynaFunctionList). Until one is installed, the pass empties the list.
void InstallLookupTableCollector(void (*collect)());
