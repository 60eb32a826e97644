// The argument types of the widgets' signals, registered by the names that
// queued connections, signal spies and QMetaType::fromName() look up. Qt
// runs the registration when the application object is created, or at once
// when the library is loaded into a running application.

#include <zelcompletion.h>
#include <zelcompletionbase.h>

#include <QCoreApplication>
#include <QMenu>
#include <QMetaType>

namespace
{
void registerWidgetMetaTypes()
{
    qRegisterMetaType<ZelCompletionBase::KeyBindingType>("ZelCompletionBase::KeyBindingType");
    qRegisterMetaType<ZelCompletion::CompletionMode>("ZelCompletion::CompletionMode");
    qRegisterMetaType<QMenu *>("QMenu*");
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerWidgetMetaTypes)
