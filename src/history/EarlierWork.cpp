#include "history/EarlierWork.h"

#include "app/Dialogs.h"
#include "app/EditorSettings.h"
#include "app/EditorState.h"
#include "app/Unit1.h"
#include "overview/LevelOverview.h"
#include "overview/ThumbnailCache.h"
#include "store/Errors.h"
#include "store/Escape.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <unistd.h>

namespace brakkel {

namespace {

const QString kTitle = QStringLiteral("Earlier work");
const QString kConfirmDelete =
    QStringLiteral("Delete %1 for good? It holds the work last changed on %2.");
const QString kNoCopies = QStringLiteral("No earlier work is kept in %1.");

// The order must match the header labels set in the constructor; ColumnCount stays last because
// its value is the number of columns.
enum Column { Picture, Changed, Reason, WorkFile, Size, Difference, FileName, ColumnCount };

QString fromFileName(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

// A name from outside as it is shown: nothing in it acts on the text around it.
QString printable(const QString& text) {
    return QString::fromStdString(escapeText(text.toStdString()));
}

} // namespace

// The length is passed along because a string view need not end in a zero byte.
QString EarlierWork::reasonText(KeptReason reason) {
    return QString::fromUtf8(keptReasonText(reason).data(),
                             static_cast<qsizetype>(keptReasonText(reason).size()));
}

// The time is shown in the local time zone.
QString EarlierWork::timeText(const KeptCopy& copy) {
    const QString when = QDateTime::fromSecsSinceEpoch(copy.workTime)
                             .toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // A copy of an older editor records no time: the file's own is the best there is.
    return copy.workTimeRecorded ? when : when + QStringLiteral(" (file written)");
}

EarlierWork::EarlierWork(EditorState& editor, QWidget* parent)
    : QWidget(parent, Qt::Window), form1_(editor.canvasWindow()), editor_(editor) {
    setObjectName("EarlierWork");
    setWindowTitle(kTitle);

    folderLabel_ = new QLabel(this);
    folderLabel_->setObjectName("EarlierWorkFolder");
    folderLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    list_ = new QTreeWidget(this);
    list_->setObjectName("EarlierWorkList");
    list_->setRootIsDecorated(false);
    list_->setColumnCount(ColumnCount);
    list_->setHeaderLabels({QString(), QStringLiteral("Last changed"),
                            QStringLiteral("Kept because"), QStringLiteral("Work file"),
                            QStringLiteral("Levels"), QStringLiteral("Difference to the open work"),
                            QStringLiteral("Copy")});
    list_->setIconSize(ThumbnailCache::kMaxThumbnail / 2);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    open_ = new QPushButton(QStringLiteral("Open"), this);
    open_->setObjectName("EarlierWorkOpen");
    showInFolder_ = new QPushButton(QStringLiteral("Show in folder"), this);
    showInFolder_->setObjectName("EarlierWorkShowInFolder");
    delete_ = new QPushButton(QStringLiteral("Delete"), this);
    delete_->setObjectName("EarlierWorkDelete");
    auto* close = new QPushButton(QStringLiteral("Close"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open_);
    buttons->addWidget(showInFolder_);
    buttons->addWidget(delete_);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folderLabel_);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    resize(980, 460);

    connect(open_, &QPushButton::clicked, this, [this] { openCopy(selectedRow()); });
    connect(showInFolder_, &QPushButton::clicked, this, [this] { showInFolder(selectedRow()); });
    connect(delete_, &QPushButton::clicked, this, [this] { deleteCopy(selectedRow()); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(list_, &QTreeWidget::itemSelectionChanged, this, &EarlierWork::updateButtons);
    connect(list_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { openCopy(list_->indexOfTopLevelItem(item)); });
}

// A window that is still visible is hidden only by the base destructor, when the hideEvent of this
// class can no longer be called, so the geometry is saved here.
EarlierWork::~EarlierWork() {
    if (isVisible())
        rememberGeometry();
}

void EarlierWork::refresh() {
    const std::string folder = editor_.workFolderPath();
    folderLabel_->setText(printable(fromFileName(folder)));
    entries_.clear();
    for (const KeptCopy& copy : keptCopies(folder))
        entries_.push_back(describeKeptCopy(copy, form1_.store, form1_.art));

    list_->clear();
    for (const EarlierWorkEntry& entry : entries_) {
        auto* item = new QTreeWidgetItem(list_);
        if (!entry.thumbnail.isNull())
            item->setIcon(Picture, QIcon(QPixmap::fromImage(entry.thumbnail)));
        item->setText(Changed, timeText(entry.copy));
        item->setText(Reason, reasonText(entry.copy.record.reason));
        const std::string& workFile = entry.copy.record.workFileName;
        item->setText(WorkFile, workFile.empty()
                                    ? QStringLiteral("(never saved)")
                                    : printable(fromFileName(
                                          std::filesystem::path(workFile).filename().string())));
        item->setToolTip(WorkFile, printable(fromFileName(workFile)));
        if (entry.problem.isEmpty()) {
            item->setText(Size, QStringLiteral("%1 (%2 x %3), level %4")
                                    .arg(entry.levels)
                                    .arg(entry.columns)
                                    .arg(entry.rows)
                                    .arg(entry.level));
            item->setText(Difference, entry.differenceSummary);
            item->setToolTip(Difference, entry.difference);
        } else {
            item->setText(Size, QStringLiteral("cannot be read"));
            item->setText(Difference, printable(entry.problem));
        }
        item->setText(FileName, printable(entry.fileName));
    }
    if (entries_.empty()) {
        auto* item = new QTreeWidgetItem(list_);
        item->setText(Changed, kNoCopies.arg(printable(fromFileName(folder))));
        item->setFlags(Qt::NoItemFlags);
    } else {
        list_->setCurrentItem(list_->topLevelItem(0));
    }
    updateButtons();
}

void EarlierWork::open() {
    refresh();
    if (!placed_) {
        placed_ = true;
        if (!restoreGeometry(earlierWorkGeometrySetting())) {
            const QRect frame = editor_.editorWindow().frameGeometry();
            const QRect client = editor_.editorWindow().geometry();
            const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                                   frame.right() - client.right(),
                                   frame.bottom() - client.bottom());
            const QRect available = editor_.editorWindow().screen()->availableGeometry();
            QRect outer = LevelOverview::placeBeside(form1_.frameGeometry() | frame, available,
                                                     size().grownBy(margins));
            // A side narrower than the buttons: the window keeps its buttons on the screen,
            // even where it then lies over the editor windows' edge.
            const int narrowest = minimumSizeHint().grownBy(margins).width();
            if (outer.width() < narrowest) {
                outer.setWidth(narrowest);
                outer.moveRight(std::min(outer.right(), available.right()));
                outer.moveLeft(std::max(outer.left(), available.left()));
            }
            move(outer.topLeft());
            resize(outer.size().shrunkBy(margins));
        }
    }
    show();
    raise();
    activateWindow();
    list_->setFocus();
}

// The number is an index into entries_, or -1 when there is nothing to act on.
int EarlierWork::selectedRow() const {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    if (selected.isEmpty() || entries_.empty())
        return -1;
    return list_->indexOfTopLevelItem(selected.first());
}

void EarlierWork::updateButtons() {
    const bool chosen = selectedRow() >= 0;
    open_->setEnabled(chosen);
    showInFolder_->setEnabled(chosen);
    delete_->setEnabled(chosen);
}

bool EarlierWork::manualShown() const {
    return editor_.manualShown();
}

void EarlierWork::openCopy(int row) {
    if (manualShown() || row < 0 || row >= static_cast<int>(entries_.size()))
        return;
    const std::string path = entries_[static_cast<std::size_t>(row)].copy.path.string();
    runCommand(editor_.userDialogs(), [&] { editor_.restoreWork(path); });
    // The list's differences are to the work open now.
    refresh();
}

void EarlierWork::showInFolder(int row) {
    if (manualShown() || row < 0 || row >= static_cast<int>(entries_.size()))
        return;
    const QString folder =
        fromFileName(entries_[static_cast<std::size_t>(row)].copy.path.parent_path().string());
    // Opens the folder that holds the copy, not the copy itself.
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void EarlierWork::deleteCopy(int row) {
    if (manualShown() || row < 0 || row >= static_cast<int>(entries_.size()))
        return;
    const EarlierWorkEntry& entry = entries_[static_cast<std::size_t>(row)];
    if (!editor_.userDialogs().confirm(
            kConfirmDelete.arg(printable(entry.fileName), timeText(entry.copy)), kTitle))
        return;
    runCommand(editor_.userDialogs(), [&] {
        if (::unlink(entry.copy.path.c_str()) != 0 && errno != ENOENT)
            throw InOutError::fromErrno(errno);
    });
    refresh();
}

void EarlierWork::rememberGeometry() {
    setEarlierWorkGeometrySetting(saveGeometry());
}

// Closing hides the window, so the Close button, Escape and the window frame all lead here while
// it is shown.
void EarlierWork::hideEvent(QHideEvent* event) {
    rememberGeometry();
    QWidget::hideEvent(event);
}

// A plain widget does not close on Escape by itself. Keys arrive here when the focused child
// leaves them unhandled; Escape with a modifier goes on to the base class.
void EarlierWork::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace brakkel
