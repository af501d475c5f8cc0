/*
 * Builds a modal box with four centred lines of text in a group and an OK button, runs it and
 * turns the outcome into 1 or 2.
 */
#include "ui/about_dialog.h"

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace varnel::ui {

namespace {
QLabel* Centred(const char* text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setAlignment(Qt::AlignCenter);
  // Plain text stops Qt from guessing that a string is markup.
  label->setTextFormat(Qt::PlainText);
  label->setObjectName(name);
  return label;
}
}  // namespace

int RunAboutDialog(QWidget* owner) {
  QDialog dialog(owner);
  dialog.setObjectName("ABOUTDIALOG");
  dialog.setWindowTitle("About Varnel Map Editor");
  auto* group = new QGroupBox("Editor for Varnel Tales RPG for SNES", &dialog);
  auto* inner = new QVBoxLayout(group);
  inner->addWidget(Centred(kCreditLine, "credit", group));
  inner->addWidget(Centred(kWebAddress, "webAddress", group));
  inner->addWidget(Centred(kProgramVersion, "version", group));
  inner->addWidget(Centred(kEditionText, "edition", group));
  auto* ok = new QPushButton("OK", &dialog);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(group);
  layout->addWidget(ok, 0, Qt::AlignHCenter);
  // Uses the size the layout asks for, but at least 360 pixels wide; the 0 sets no minimum height.
  dialog.setFixedSize(dialog.sizeHint().expandedTo(QSize(360, 0)));
  return dialog.exec() == QDialog::Accepted ? 1 : 2;
}

}  // namespace varnel::ui
