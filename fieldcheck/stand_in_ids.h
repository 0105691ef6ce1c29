#pragma once
// The stand-ins that the field check carries as RCDATA resources.
#define kStandInEdition        101
#define kStandInInstallerAdmin 102
#define kStandInInstallerPlain 103
