#pragma once

#include "workflow/ConsultationRun.h"
#include "workflow/ConsultationView.h"

namespace scpc {

// The steps of the input page. Those named after an operator action show their own failures as an
// error alert and leave the page ready for another try; the others raise ScpcError.

// The operator switched the document kind: the field is emptied and set up for the kind, the kind's
// types are loaded and the field gets the focus.
void DocumentKindChanged(ConsultationRun& run, ConsultationView& view);
void SwitchDocumentKind(ConsultationRun& run, ConsultationView& view);

// Reads the types of the chosen kind into the run and the list; the first is chosen. The old kind's
// list goes first: if reading the new one fails, no type of the wrong kind stays chosen.
void LoadQueryTypes(ConsultationRun& run, ConsultationView& view);

// The operator chose a type: the cursor follows and the type's details text is shown.
void QueryTypeChosen(ConsultationRun& run, ConsultationView& view);

// Chooses the first cheque type of the list.
void PreselectChequeType(ConsultationRun& run, ConsultationView& view);

// The catalogue icon: the types are read again (the catalogue may change the default and the tariffs).
void CatalogueRequested(ConsultationRun& run, ConsultationView& view);

} // namespace scpc
