<!DOCTYPE html>
<html lang="cs">
<head>
<meta charset="utf-8">
<title>Tarnhold – AMXBans: seznam banů / ban list</title>
<style>
body{margin:0;padding:14px 18px;background:#0d0f0c;color:#d8dcd2;font:13px/1.5 Tahoma,Verdana,"DejaVu Sans",sans-serif}
h1{margin:0 0 8px;font-size:18px;color:#f2f5ee;border-bottom:2px solid #4d7a22;padding-bottom:4px}
table{border-collapse:collapse;font-size:12px;min-width:60%}
th{text-align:left;color:#8fd14f;border-bottom:1px solid #4d7a22;padding:3px 10px 3px 0}
td{padding:3px 10px 3px 0;border-bottom:1px solid #1f241b}td.r,th.r{text-align:right}
a{color:#8fd14f}.note{color:#7d8776;font-size:11px}
</style>
</head>
<body>
<h1>AMXBans – seznam banů / ban list</h1>
<table>
<tr><th>Datum / Date</th><th>Nick</th><th>Server</th><th>Důvod / Reason</th><th class="r">Délka / Length</th><th>Admin</th></tr>
<tr><td>14. 12. 2008</td><td>xXx_Sniper_xXx</td><td>TH^AIM/AWP</td><td>wallhack</td><td class="r">trvale / permanent</td><td>Radek</td></tr>
<tr><td>11. 12. 2008</td><td>pepa123</td><td>TH^CLASSIC</td><td>urážky / insults</td><td class="r">3 dny / days</td><td>Marek</td></tr>
<tr><td>9. 12. 2008</td><td>Unnamed</td><td>TH^GunGame</td><td>spawn kill</td><td class="r">1 den / day</td><td>Tonda</td></tr>
<tr><td>2. 12. 2008</td><td>[ACE]Lama</td><td>TH^FUN</td><td>aimbot</td><td class="r">trvale / permanent</td><td>Radek</td></tr>
<tr><td>27. 11. 2008</td><td>noob_killer</td><td>TH^CLASSIC</td><td>reklama / advertising</td><td class="r">7 dní / days</td><td>Marek</td></tr>
</table>
<p class="note">Odvolání na fóru / appeals in the <a href="/forum/">forum</a>.</p>
</body>
</html>
