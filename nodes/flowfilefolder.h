#pragma once

// Where a flow that has no file yet is offered to be saved: beside the
// profile that will name it, so the two stay together; where that folder
// cannot be written (a profile shipped read-only), or there is no profile,
// in the user's data folder. The file is named after the profile.

#include <QString>

namespace QtNodes {

// The path proposed for the profile at strProfile (may be empty), with
// strUserDataDir where the profile's folder is no place for it.
QString proposedFlowFilePath(const QString &strProfile, const QString &strUserDataDir);

// The same for the open profile and this user's data folder, which is made
// when the flow is offered there.
QString proposedFlowFilePath();

} // namespace QtNodes
