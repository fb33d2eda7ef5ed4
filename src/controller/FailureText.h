#pragma once

#include <QString>

#include <exception>

namespace scpc {

// What the operator reads about a failure, whatever was raised: a ScpcError's own message, and for
// anything else what happened and what to do. Every place where the event loop hands work to the
// module catches everything and takes its text from here, so that no exception ends the module
// without a word and without the host's row marked.
QString FailureText(std::exception_ptr failure);

// The same for the exception being handled; call it inside a catch block.
QString FailureText();

} // namespace scpc
