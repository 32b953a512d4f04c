/*
 * Passes requests to the operator views in place and answers false without any; an empty name
 * opens the plain dialog.
 */
#include "services/operator_tools.h"

bool OperatorTools::openIRCOpMenu() { return _views && _views->openIRCOpMenu(); }

bool OperatorTools::openOperDialog(const QString& name)
{
    return _views && (name.isEmpty() ? _views->openOperDialog() : _views->openOperDialogWithName(name));
}

bool OperatorTools::showIRCOpResults(const QString& title) { return _views && _views->showIRCOpResults(title); }
