#include "importer/importerforms.h"

void RegisterImporterForms()
{
}
