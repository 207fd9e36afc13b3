// A small text editor for tests on a private X server: one plain text box in a window titled
// "tiny editor" at the top-left corner. It takes the keyboard focus when shown, prints
// "ready" once it has it, and writes its whole text to the file given as its argument
// (replaced atomically) every time the text changes, so a test can read what was typed or
// pasted into it.
//
//   tovir_tiny_editor TEXT_FILE
#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: tovir_tiny_editor TEXT_FILE\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "xcb");
  QApplication application(argc, argv);
  const QString path = QString::fromLocal8Bit(argv[1]);
  QPlainTextEdit editor;
  editor.setWindowTitle("tiny editor");
  editor.setAccessibleName("tiny editor");
  editor.setGeometry(0, 0, 200, 120);
  QObject::connect(&editor, &QPlainTextEdit::textChanged, [&] {
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
      file.write(editor.toPlainText().toUtf8());
      file.commit();
    }
  });
  editor.show();
  editor.activateWindow();
  editor.setFocus();
  // Reports once the window has the keyboard.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (editor.hasFocus() && editor.isActiveWindow()) {
      poll.stop();
      std::printf("ready\n");
      std::fflush(stdout);
    }
  });
  poll.start(20);
  return application.exec();
}
