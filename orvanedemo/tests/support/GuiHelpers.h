#pragma once
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "UMainForm.h"

namespace orvane::demo::testing {

// Accepts every modal box that opens while it lives and keeps the texts the boxes showed.
class ModalDismisser final : public QObject {
public:
    ModalDismisser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                m_texts << box->text();
                box->accept();
            } else if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        });
        m_timer.start(5);
    }
    const QStringList& texts() const { return m_texts; }

private:
    QTimer m_timer;
    QStringList m_texts;
};

// The main window as the program builds it, with its start-up notice dismissed and the capture
// window's scratch file kept in a directory of its own.
struct MainFormFixture {
    QTemporaryDir dir;
    ModalDismisser dismisser;
    std::unique_ptr<TMainForm> form;

    MainFormFixture() : form(std::make_unique<TMainForm>(nullptr, dir.path())) { form->show(); }
    template <class T>
    T* control(const char* name) const
    {
        return form->findChild<T*>(QString::fromLatin1(name));
    }
};

// Path of a file under the tests' data folder.
std::string DataFile(const char* name);

} // namespace orvane::demo::testing
