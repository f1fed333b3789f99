<!DOCTYPE html>
<html lang="cs">
<head>
<meta charset="utf-8">
<title>Vorbix – hlášení chyb / bug report</title>
<style>
body{margin:0;padding:6px 8px;background:#000;color:#d8dcd2;font:11px/1.3 Tahoma,Verdana,"DejaVu Sans",sans-serif}
form{display:grid;grid-template-columns:86px 1fr;gap:4px 6px;align-items:center}
label{color:#aab3a1}
input,select,textarea{background:#151912;color:#f2f5ee;border:1px solid #3a4532;font:inherit;padding:2px 4px}
textarea{height:70px;resize:none}
button{grid-column:2;justify-self:start;background:#4d7a22;color:#fff;border:0;padding:3px 14px;font:bold 11px Tahoma,Verdana,sans-serif}
</style>
</head>
<body>
<form method="post" action="bug.php">
<label for="nick">Nick</label><input id="nick" name="nick" maxlength="32">
<label for="ver">Verze / Version</label><select id="ver" name="version"><option>1.8.3</option><option>1.8.2</option><option>jiná / other</option></select>
<label for="where">Kde / Where</label><select id="where" name="where"><option>Join / servery</option><option>Nastavení / Settings</option><option>Aktualizace / Update</option><option>Jiné / Other</option></select>
<label for="text">Popis / Description</label><textarea id="text" name="text" maxlength="2000"></textarea>
<button type="submit">Odeslat / Send</button>
</form>
</body>
</html>
